/*
 * Encodes sample records of each data-file type into byte arrays, checks their sizes and some
 * fields at fixed offsets, and decodes them back to compare with the originals. Scrambled layouts
 * are checked two ways: by scrambling twice, and by decoding scrambled bytes. One slot also
 * rebuilds the first scrambled byte with a TScrambler. sampleCol supplies a filled TcolDataType
 * that several record types embed, and each slot builds its own data.
 */
#include "areas/records.h"
#include "base/scramble.h"

#include <QtTest>

// Every data file record must come back unchanged from its bytes, and sit at
// the offsets the files were written with.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void shortString_data();
    void shortString();
    void colDataRoundTrip();
    void houseDefaults();
    void cityDataRecordRoundTrip();
    void countryRecordOffsets();
    void stateAndCountyRoundTrip();
    void cityIndexScrambled();
    void cityIndexTruncatedEntry();
    void cityDataRecordScrambledPerRecord();
    void taxZipRecentRoundTrip();
    void userAveRoundTripAndOldLayout();
};

void TestRecords::shortString_data()
{
    // Each row gives the raw field bytes, the capacity passed to getShortString and the string it
    // must return; the field's first byte is the length.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("\x03" "abc\0\0", 6) << 5 << QStringLiteral("abc");
    QTest::newRow("empty") << QByteArray("\0\0\0", 3) << 2 << QString();
    // A length byte of 0xff with capacity 2 must be clipped to the two bytes that fit, giving
    // "ab".
    QTest::newRow("length past the field") << QByteArray("\xff" "ab", 3) << 2 << QStringLiteral("ab");
    // Bytes 0xe9 0xfc must come back as é and ü, so the characters are read as Latin-1.
    QTest::newRow("latin1") << QByteArray("\x02" "\xe9\xfc", 3) << 2 << QStringLiteral("\u00e9\u00fc");
}

void TestRecords::shortString()
{
    QFETCH(QByteArray, field);
    QFETCH(int, capacity);
    QFETCH(QString, expected);
    QCOMPARE(rec::getShortString(field.constData(), capacity), expected);

    // capacity + 1 bytes hold the length byte and capacity characters; the 0x7f fill makes a
    // length byte that was never written show up.
    QByteArray out(capacity + 1, '\x7f');
    // The text written is always longer than capacity, by at least the 13 characters of "overflow
    // text", so the length byte must come out clipped to capacity, for example 2 for the "empty"
    // row.
    rec::putShortString(out.data(), capacity, expected + QStringLiteral("overflow text"));
    QCOMPARE(quint8(out[0]), quint8(capacity));
}

// The seed shifts aveHouse and every pcts cell, so records built from different seeds differ.
static TcolDataType sampleCol(int seed)
{
    TcolDataType d;
    d.aveHouse = 250000 + seed;
    d.allwnc_wh = 120;
    d.allwnc_woh = 64;
    d.sqftFac = 101;
    d.rentFac = 99;
    d.utilFac = 103;
    d.rent = {800, 950, 1200, 65535};
    d.opCost_7 = 1;
    d.pTax_7 = 2;
    d.reg_7 = 3;
    d.ins_7 = 4;
    d.pTax_4 = 120;
    d.main_4 = 9;
    d.ins_4 = 40;
    // Each cell is (r + 1) * 100000 + c * 1000 + seed, so all differ; row 5 is lowered by 2000000,
    // for example pcts[5][3] = 600000 + 3000 + seed - 2000000 = seed - 1397000, so negative values
    // are covered.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            d.pcts[r][c] = (r + 1) * 100000 + c * 1000 + seed - (r == 5 ? 2000000 : 0);
    return d;
}

void TestRecords::colDataRoundTrip()
{
    const TcolDataType d = sampleCol(7);
    QByteArray bytes;
    d.encode(bytes);
    // The 6 x 4 pcts grid of 4-byte values starts at 36, so pcts[0][0] is at 36 and pcts[5][3] at
    // 36 + 23 * 4 = 128, the last four bytes of the record.
    QCOMPARE(bytes.size(), 132);
    QCOMPARE(rec::getI32(bytes.constData() + 36), d.pcts[0][0]);
    QCOMPARE(rec::getI32(bytes.constData() + 128), d.pcts[5][3]);
    // decode must rebuild every field, as checked by the type's operator==.
    QVERIFY(TcolDataType::decode(bytes.constData()) == d);
}

void TestRecords::houseDefaults()
{
    const THouseUserRecord h = THouseUserRecord::defaults();
    QByteArray bytes;
    h.encode(bytes);
    QCOMPARE(bytes.size(), 55);
    const THouseUserRecord back = THouseUserRecord::decode(bytes.constData());
    QVERIFY(back == h);
    // intr is compared with Real48(4.19L) rather than 4.19 because the 48-bit real may round; both
    // sides go through the same conversion.
    QCOMPARE(back.intr.toDouble(), Real48(4.19L).toDouble());
    QCOMPARE(back.term.toDouble(), 30.0);
    QVERIFY(!back.user[THouseUserRecord::UserUtil]);
}

void TestRecords::cityDataRecordRoundTrip()
{
    TCityDataRecord r;
    r.city = QStringLiteral("St. Louis");
    r.cntryIdx = 195;
    r.stateIdx = 26;
    r.countyIdx = 1234;
    r.cityCode = 4321;
    r.latitude = 38627003;
    r.longitude = -90199402;
    r.data = sampleCol(3);
    r.currency = 195;
    r.houseUser = THouseUserRecord::defaults();
    // Setting one user flag checks that flags differing from the defaults survive the round trip.
    r.houseUser.user[THouseUserRecord::UserIntr] = true;
    r.usrStateIdx = 9;
    QByteArray bytes;
    r.encode(bytes);
    QCOMPARE(bytes.size(), TCityDataRecord::Size);
    const TCityDataRecord b = TCityDataRecord::decode(bytes.constData());
    QCOMPARE(b.city, r.city);
    // A negative longitude must keep its sign.
    QCOMPARE(b.longitude, r.longitude);
    QVERIFY(b.data == r.data);
    QVERIFY(b.houseUser == r.houseUser);
    QCOMPARE(b.usrStateIdx, r.usrStateIdx);
}

void TestRecords::countryRecordOffsets()
{
    TCountryFileRec c;
    c.name = QStringLiteral("United States");
    c.currency = QStringLiteral("Dollar");
    c.currencyPlural = QStringLiteral("Dollars");
    c.rate1Date = QStringLiteral("01/15/2024");
    c.rate1 = Real48(1.0L);
    c.rate2Date = QStringLiteral("06/30/2023");
    c.rate2 = Real48(1.5L);
    c.baseRate = Real48(0.8L);
    c.maxRentSize = 2000;
    c.famSize = 4;
    c.homeSize = 2200;
    c.countryCode = 193;
    c.taxThreshold = -5;
    c.socialCeiling = 168600;
    QByteArray bytes;
    TCountryFileRec::encodeHeader(bytes, QStringLiteral("03/01/2024"));
    c.encode(bytes);
    // An 11-byte header that carries the date, followed by the 146-byte country record.
    QCOMPARE(bytes.size(), 11 + 146);
    QCOMPARE(TCountryFileRec::decodeHeader(bytes.constData()), QStringLiteral("03/01/2024"));
    const char *p = bytes.constData() + 11;
    // famSize is the byte at offset 115 of the record and countryCode the byte at 123;
    // socialCeiling is a 32-bit value at 136.
    QCOMPARE(quint8(p[115]), quint8(4));
    QCOMPARE(quint8(p[123]), quint8(193));
    QCOMPARE(rec::getI32(p + 136), 168600);
    const TCountryFileRec b = TCountryFileRec::decode(p);
    QCOMPARE(b.name, c.name);
    QCOMPARE(b.rate2Date, c.rate2Date);
    QVERIFY(b.baseRate == c.baseRate);
    QCOMPARE(b.homeSize, c.homeSize);
    // The threshold of -5 must stay negative after decoding.
    QCOMPARE(b.taxThreshold, -5);
}

void TestRecords::stateAndCountyRoundTrip()
{
    TStateFileRec s;
    s.name = QStringLiteral("Massachusetts");
    s.abbrev = QStringLiteral("MA");
    s.minWage = 725;
    s.weeklyHours = 400;
    s.stateCode = 22;
    s.countryCode = 193;
    s.taxRates[17] = -500;
    QByteArray bytes;
    s.encode(bytes);
    QCOMPARE(bytes.size(), 78);
    const TStateFileRec b = TStateFileRec::decode(bytes.constData());
    QCOMPARE(b.abbrev, s.abbrev);
    QCOMPARE(b.taxRates[17], qint16(-500));
    // taxRates holds 16-bit values from offset 42, so entry 17 sits at 42 + 17 * 2 = 76.
    QCOMPARE(rec::getI16(bytes.constData() + 42 + 34), qint16(-500));

    TCountyFileRec c{QStringLiteral("SUFFOLK COUNTY"), 22, 25025};
    QByteArray cb;
    c.encode(cb);
    QCOMPARE(cb.size(), 44);
    QCOMPARE(TCountyFileRec::decode(cb.constData()).countyCode, quint16(25025));

    TFamTaxTable t{};
    t[143] = 77;
    QByteArray tb;
    encodeFamTaxTable(tb, t);
    // 288 bytes are 144 values of 16 bits; index 143 is the last one, so decoding must reach the
    // end of the table.
    QCOMPARE(tb.size(), 288);
    QCOMPARE(decodeFamTaxTable(tb.constData())[143], qint16(77));
}

void TestRecords::cityIndexScrambled()
{
    TCityIndexEntry a{QStringLiteral("Boston"), 195, 22, 7, 100, 42360100, -71058900};
    TCityIndexEntry b{QStringLiteral("Bozeman"), 195, 27, 9, 101, 1, -1};
    QByteArray file;
    a.encode(file);
    b.encode(file);
    // Index entries have no fixed size: each reports its own size, and the file is just the
    // entries one after another.
    QCOMPARE(file.size(), a.size() + b.size());
    const QByteArray plain = file;
    // One pass must change the bytes and a second must restore them, so ScrambleCityIndex is its
    // own inverse.
    ScrambleCityIndex(file);
    QVERIFY(file != plain);
    ScrambleCityIndex(file);
    QCOMPARE(file, plain);

    TCityIndexEntry e;
    // decode returns the number of bytes it consumed, 21 for the Boston entry, which is also where
    // the next entry starts.
    const int used = TCityIndexEntry::decode(file.constData(), file.size(), e);
    QCOMPARE(used, 21);
    QCOMPARE(e.name, a.name);
    QCOMPARE(e.longitude, a.longitude);
    QVERIFY(TCityIndexEntry::decode(file.constData() + used, file.size() - used, e) > 0);
    QCOMPARE(e.name, b.name);
    QCOMPARE(e.stateIdx, quint8(27));
}

void TestRecords::cityIndexTruncatedEntry()
{
    TCityIndexEntry a{QStringLiteral("Boston"), 195, 22, 7, 100, 0, 0};
    QByteArray file;
    a.encode(file);
    TCityIndexEntry e;
    // A buffer one byte short of the entry, or only 3 bytes long, must give 0 consumed rather than
    // a partial entry.
    QCOMPARE(TCityIndexEntry::decode(file.constData(), file.size() - 1, e), 0);
    QCOMPARE(TCityIndexEntry::decode(file.constData(), 3, e), 0);
}

void TestRecords::cityDataRecordScrambledPerRecord()
{
    const TcolDataType d = sampleCol(11);
    QByteArray rec1, rec2;
    TCityDataFileRec::encode(rec1, d, 1);
    TCityDataFileRec::encode(rec2, d, 2);
    // 116 is 16 bytes less than the 132-byte plain encoding: the four 4-byte values of the sixth
    // pcts row are left out.
    QCOMPARE(rec1.size(), 116);
    QVERIFY(rec1 != rec2);   // each record has its own keystream

    TcolDataType back;
    back.pcts[5][2] = 999;   // the sixth row is not in the file and stays
    // The record number given to decode must match the one used to encode, here 2.
    TCityDataFileRec::decode(rec2.constData(), 2, back);
    QCOMPARE(back.aveHouse, d.aveHouse);
    QCOMPARE(back.pcts[4][3], d.pcts[4][3]);
    QCOMPARE(back.pcts[5][2], 999);
    // pcts[5][0] keeps the zero of a default-constructed TcolDataType, since decode leaves the
    // sixth row alone.
    QCOMPARE(back.pcts[5][0], 0);

    // byte 0 of record k is xor'ed with the first key of seed k
    QByteArray plain;
    // The plain encoding supplies the unscrambled byte for the comparison below.
    d.encode(plain);
    TScrambler s(2);
    QCOMPARE(quint8(rec2[0]), quint8(quint8(plain[0]) ^ s.nextKey()));
}

void TestRecords::taxZipRecentRoundTrip()
{
    TTaxFileRec t{-1, 25025, 22, 275};
    QByteArray tb;
    t.encode(tb);
    QCOMPARE(tb.size(), 16);
    const TTaxFileRec tt = TTaxFileRec::decode(tb.constData());
    // A value of -1 must come back unchanged.
    QCOMPARE(tt.areaNum, -1);
    QCOMPARE(tt.rate, 275);

    TZipCodeFileRec z{QStringLiteral("K1A0B1"), QStringLiteral("Ottawa"), QStringLiteral("ON"), 77, -75.7, 45.4};
    QByteArray zb;
    z.encode(zb);
    // The Canadian code is stored as text in the same 60-byte layout as a US ZIP.
    QCOMPARE(zb.size(), 60);
    const TZipCodeFileRec zz = TZipCodeFileRec::decode(zb.constData());
    QCOMPARE(zz.zip, z.zip);
    QCOMPARE(zz.poState, z.poState);
    QCOMPARE(zz.kvoCityCode, quint16(77));
    // QCOMPARE on doubles is fuzzy, so lat only has to match within floating-point tolerance.
    QCOMPARE(zz.lat, 45.4);

    TRecentFileRec r{QStringLiteral("/home/u/KVOMV.PRF")};
    QByteArray rb;
    r.encode(rb);
    // An entry takes 80 bytes, whatever the length of the path.
    QCOMPARE(rb.size(), 80);
    QCOMPARE(TRecentFileRec::decode(rb.constData()).name, r.name);
}

void TestRecords::userAveRoundTripAndOldLayout()
{
    TUserAveFileRec u;
    u.name = QStringLiteral("My Average");
    u.count = 2;
    // Each area string starts with a kind character, 1 and 3 here, followed by the area's name.
    u.areas[0] = QChar(1) + QStringLiteral("Missouri");
    u.areas[1] = QChar(3) + QStringLiteral("Boston, Massachusetts");
    u.data = sampleCol(5);
    u.cntryIdx = 195;
    u.usrStateIdx = 255;
    QByteArray bytes;
    u.encode(bytes);
    // The current layout is 6277 bytes. encodeOld writes the 5262-byte old layout, and decodeOld
    // must read the name, areas, data and cntryIdx back from it.
    QCOMPARE(bytes.size(), 6277);
    const TUserAveFileRec b = TUserAveFileRec::decode(bytes.constData());
    QCOMPARE(b.areas[1], u.areas[1]);
    QVERIFY(b.data == u.data);
    QCOMPARE(b.usrStateIdx, quint8(255));

    QByteArray old;
    u.encodeOld(old);
    QCOMPARE(old.size(), 5262);
    const TUserAveFileRec o = TUserAveFileRec::decodeOld(old.constData());
    QCOMPARE(o.name, u.name);
    QCOMPARE(o.areas[0], u.areas[0]);
    QVERIFY(o.data == u.data);
    QCOMPARE(o.cntryIdx, quint8(195));
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
