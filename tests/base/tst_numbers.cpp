// Real48 conversion and the scrambling keystream.
#include "base/real48.h"
#include "base/scramble.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {
// Copies exactly Real48::Size bytes of the stored form into a QByteArray, so rows can compare hex
// text and a failure prints both encodings.
QByteArray bytesOf(const Real48 &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.bytes().data()), Real48::Size);
}
}  // namespace

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void real48Bytes_data();
    void real48Bytes();
    void real48Overflow_data();
    void real48Overflow();
    void real48RoundTrip();
    void keystreamForCityIndexSeed();
    void scrambleTwiceRestores();
    void scrambleBufferFollowsKeystream_data();
    void scrambleBufferFollowsKeystream();
};

void TestNumbers::real48Bytes_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QByteArray>("bytes");
    const long double one = 1.0L;
    QTest::newRow("zero") << 0.0L << QByteArray::fromHex("000000000000");
    // Negative zero gives the same six zero bytes as zero, so a zero result never carries a sign.
    QTest::newRow("negative zero") << -0.0L << QByteArray::fromHex("000000000000");
    QTest::newRow("one") << one << QByteArray::fromHex("810000000000");
    // This differs from the "one" row only in the top bit of the last byte, which holds the sign.
    // The first byte rises by one for each doubling: 1 gives 0x81 and 2.5 = 1.25·2^1 gives 0x82.
    QTest::newRow("minus one") << -one << QByteArray::fromHex("810000000080");
    QTest::newRow("-2.5") << -2.5L << QByteArray::fromHex("8200000000a0");
    QTest::newRow("4.19") << 4.19L << QByteArray::fromHex("8348e17a1406");
    QTest::newRow("0.1") << 0.1L << QByteArray::fromHex("7dcdcccccc4c");
    QTest::newRow("1/3") << one / 3.0L << QByteArray::fromHex("7fabaaaaaa2a");
    QTest::newRow("1e10") << 1e10L << QByteArray::fromHex("a20000f90215");
    // Ties: exactly half a unit of the 39-bit fraction goes to the even one.
    QTest::newRow("tie down to even") << one + std::ldexp(one, -40) << QByteArray::fromHex("810000000000");
    // 1 + 3·2^-40 sits halfway between fractions of 1 and 2 units of 2^-39. The tie picks the even
    // 2, so the second byte reads 02.
    QTest::newRow("tie up to even") << one + 3 * std::ldexp(one, -40) << QByteArray::fromHex("810200000000");
    // The added 2^-60 moves the value just past halfway, so no tie applies and it rounds up to 1
    // unit.
    QTest::newRow("above tie") << one + std::ldexp(one, -40) + std::ldexp(one, -60)
                               << QByteArray::fromHex("810100000000");
    QTest::newRow("negative tie") << -(one + 3 * std::ldexp(one, -40)) << QByteArray::fromHex("810200000080");
    // 2 − 2^-41 lies within half a unit (2^-40) of 2. The fraction rounds up past all ones, and
    // the carry lifts the first byte from 0x81 to 0x82 with a zero fraction.
    QTest::newRow("carry into exponent") << 2.0L - std::ldexp(one, -41) << QByteArray::fromHex("820000000000");
    // With 1.0 at 0x81, the first byte is the exponent plus 129, so 2^-128 gets byte 1.
    QTest::newRow("smallest") << std::ldexp(one, -128) << QByteArray::fromHex("010000000000");
    // (2 − 2^-39)·2^126 has its leading bit at 2^126 and all 39 fraction bits set, which gives
    // exponent byte 126 + 129 = 255.
    QTest::newRow("largest") << std::ldexp(2.0L - std::ldexp(one, -39), 126)
                             << QByteArray::fromHex("ffffffffff7f");
    // 2^-129 is exactly halfway between zero and the smallest value, and the tie goes to zero.
    QTest::newRow("half smallest ties to zero") << std::ldexp(one, -129) << QByteArray::fromHex("000000000000");
    QTest::newRow("above half smallest") << std::ldexp(one + std::ldexp(one, -50), -129)
                                         << QByteArray::fromHex("010000000000");
    QTest::newRow("far below smallest") << std::ldexp(one, -200) << QByteArray::fromHex("000000000000");
}

void TestNumbers::real48Bytes()
{
    QFETCH(long double, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytesOf(Real48(value)).toHex(), bytes.toHex());
    // The stored step of a formula rounds exactly as the conversion does.
    const long double stored = Real48::store(value);
    const long double converted = Real48(value).toLongDouble();
    // Compares raw memory rather than using ==, so a negative zero against a positive zero (equal
    // under ==) would fail the row.
    QCOMPARE(std::memcmp(&stored, &converted, 10), 0);
}

void TestNumbers::real48Overflow_data()
{
    QTest::addColumn<long double>("value");
    const long double one = 1.0L;
    // 2^127 would need exponent byte 127 + 129 = 256, one past the largest byte.
    QTest::newRow("2^127") << std::ldexp(one, 127);
    // This value is halfway between 2^127 and the largest value, whose all-ones fraction is odd,
    // so the tie rounds up to 2^127 and overflows.
    QTest::newRow("rounds up to 2^127") << std::ldexp(2.0L - std::ldexp(one, -40), 126);
    QTest::newRow("-2^130") << -std::ldexp(one, 130);
    QTest::newRow("infinity") << static_cast<long double>(INFINITY);
}

void TestNumbers::real48Overflow()
{
    QFETCH(long double, value);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Real48{value});
}

void TestNumbers::real48RoundTrip()
{
    const long double v = 12345.6789L;
    const Real48 r(v);
    // Rebuilding from the raw bytes must give an equal object, and re-encoding the decoded value
    // must reproduce the same bytes.
    const Real48 back = Real48::fromBytes(r.bytes().data());
    QVERIFY(back == r);
    QCOMPARE(Real48(back.toLongDouble()).bytes(), r.bytes());
    // v·2^-40 is half a unit of the 39-bit fraction relative to v, the most that round-to-nearest
    // can lose.
    QVERIFY(std::fabs(back.toLongDouble() - v) <= std::ldexp(v, -40));
    QCOMPARE(Real48::store(0.5L), 0.5L);
}

void TestNumbers::keystreamForCityIndexSeed()
{
    // The generator written out the long way: 64-bit products reduced by hand.
    std::uint64_t s = 19920815u;
    TScrambler gen(TScrambler::SeedCityIndex);
    for (int i = 0; i < 1000; ++i) {
        // s stays below 2^32 and the multiplier below 2^28, so the product fits in 64 bits before
        // the reduction.
        s = (s * 134775813ull + 1ull) % 4294967296ull;
        // (2^32 − 1)·255 / 2^32 is below 255, so this output is always in 0..254.
        const auto r = static_cast<std::uint8_t>((s * 255ull) / 4294967296ull);
        QCOMPARE(gen.next(), r);
    }
    // These literals pin the sequence independently of the loop above. restart must return to the
    // seed's first state.
    const std::uint8_t firstValues[] = {246, 72, 144, 88, 157, 27, 254, 28};
    gen.restart(TScrambler::SeedCityIndex);
    for (std::uint8_t r : firstValues)
        QCOMPARE(gen.next(), r);
}

void TestNumbers::scrambleTwiceRestores()
{
    // The explicit length 14 keeps the embedded NUL and the two bytes after it.
    QByteArray data("Abilene, TX\0\xff\x01", 14);
    const QByteArray original = data;
    // XOR with the same seed's keystream twice cancels out, restoring the data.
    TScrambler(42).apply(data.data(), size_t(data.size()));
    QVERIFY(data != original);
    TScrambler(42).apply(data.data(), size_t(data.size()));
    QCOMPARE(data, original);

    // Š and Ā lie outside Latin-1, so the round trip must hold for them as well as for ü.
    const QString text = QStringLiteral("Zürich Average ŠĀ");
    const QString once = ScrambleText(text, TScrambler::SeedAreaInit);
    QVERIFY(once != text);
    QCOMPARE(ScrambleText(once, TScrambler::SeedAreaInit), text);
}

void TestNumbers::scrambleBufferFollowsKeystream_data()
{
    QTest::addColumn<int>("size");
    // Sizes include empty, values on and next to 8 and 16, and large odd ones, so any block-wise
    // path in apply must match the byte-wise keystream, including its tail.
    for (int size : {0, 1, 7, 15, 16, 17, 24, 1000, 4099})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestNumbers::scrambleBufferFollowsKeystream()
{
    // A whole buffer at once is the keystream byte by byte, and the
    // generator carries on from where the buffer ended.
    QFETCH(int, size);
    // With a nonzero fill, each output byte must be 0x5a XOR the matching key from the second
    // generator.
    QByteArray data(size, '\x5a');
    TScrambler whole(TScrambler::SeedCityIndex), bytewise(TScrambler::SeedCityIndex);
    whole.apply(data.data(), size_t(data.size()));
    for (int i = 0; i < size; ++i)
        QCOMPARE(quint8(data.at(i)), quint8(0x5a ^ bytewise.nextKey()));
    // Equal outputs after the loop show that both generators advanced by the same number of steps.
    QCOMPARE(whole.next(), bytewise.next());
}

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
