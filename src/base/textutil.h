#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Number text. The value is first written like Pascal's Str(x:0:d): fixed
// notation, d decimals, rounded on the exact binary value (what the stored
// long double really holds), an exact tie going away from zero. A value that
// rounds to zero is written without a minus sign.
// thousands: a comma before every third digit left of the decimal point
// (never directly after the sign). The text is then right-justified in
// width (commas count; a longer text is never cut). zeroPad: the leading
// blanks become zeros and a minus sign moves to the front ("-0001,234").
QString FormatNumber(long double value, int width, int decimals,
                     bool thousands = false, bool zeroPad = false);
QString FormatInteger(qint64 value, int width, bool thousands = false, bool zeroPad = false);

// Keeps only digits, '.' and '-' and converts what is left; a text that does
// not convert ("", "-", "1-2", "1.2.3") gives 0.
long double TextToNumber(const QString &text);
// Same, rounded to the nearest integer, ties to even; 0 when out of range.
qint64 TextToInteger(const QString &text);

// Field n (from 1) of line: the text between the (n-1)th and nth delimiter
// that is not inside double quotes; empty when the line has fewer fields.
// trim removes surrounding blanks, stripQuotes every double quote.
QString DelimitedField(const QString &line, int n, QChar delimiter,
                       bool trim = false, bool stripQuotes = false);

QString PadRight(const QString &text, int width, QChar fill = QLatin1Char(' '));
QString ReplaceAll(const QString &text, const QString &from, const QString &to);
QString StripLeadingBlanks(const QString &text);

// Replaces the 26 accented characters the area names use by plain letters.
QString FoldAccents(const QString &text);

// b / a, or 0 when a is 0 (note the order: the divisor comes first).
long double SafeDivide(long double a, long double b);

// "mm/dd/yyyy" with whatever separator the text uses (the character after a
// one- or two-digit month). Invalid dates give a null QDate.
QDate ParseMonthDayYear(const QString &text);
// "mmmm dd, yyyy", "mmmm d, yyyy" and "mmmm, yyyy" with English month names.
QString FormatLongDate(const QDate &date);
QString FormatLongDateNoPad(const QDate &date);
QString FormatMonthYear(const QDate &date);
QString EnglishMonthName(int month);

// The user's short date format (the system locale's).
QString ShortDateFormat();
QString FormatShortDate(const QDate &date);
// Null QDate when text does not convert.
QDate ParseShortDate(const QString &text);
