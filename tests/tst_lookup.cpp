// The plain functions behind the serial lookup: serial and base-address
// checks, the request URL, reply classification and parsing, and the rule for
// device folder names.

#include "activation/lookup.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using activation::DeviceReply;
using activation::ReplyKind;
using testing::ServerUrlOverride;

Q_DECLARE_METATYPE(activation::ReplyKind)

namespace {

// A serial written in Persian letters, as an operator's keyboard may give it.
QString persianSerial()
{
    return QString::fromUtf8("\xda\xa9\xd9\x88\xd8\xb1\xd9\x88\xdb\x8c\xd9\x86-01");
}

const std::pair<const char *, QString DeviceReply::*> TextKeys[] = {
    {"dev_name", &DeviceReply::dev_name},
    {"dev_model", &DeviceReply::dev_model},
    {"dev_location", &DeviceReply::dev_location},
    {"dev_address", &DeviceReply::dev_address},
    {"dev_description", &DeviceReply::dev_description},
    {"dev_timer_system", &DeviceReply::dev_timer_system}};

// A parsed reply as one text: its texts in the order of TextKeys, then the
// locker count and the status; or "no record".
QString described(const std::optional<DeviceReply> &reply)
{
    if (!reply)
        return QStringLiteral("no record");
    QStringList values;
    for (const auto &[key, member] : TextKeys)
        values.append((*reply).*member);
    values << QString::number(reply->dev_lockers) << QString::number(reply->dev_status);
    return values.join(QLatin1Char('|'));
}

} // namespace

class TstLookup : public QObject
{
    Q_OBJECT

private slots:
    void classifyReply_data();
    void classifyReply();
    void parseTextValue_data();
    void parseTextValue();
    void parseIntegerValue_data();
    void parseIntegerValue();
    void parseDeviceReply_data();
    void parseDeviceReply();
    void lookupUrlPlainSerial();
    void lookupUrlKeepsIdInsideQuery_data();
    void lookupUrlKeepsIdInsideQuery();
    void acceptedSerial_data();
    void acceptedSerial();
    void serverBaseUrl_data();
    void serverBaseUrl();
    void serverBaseUrlOrder_data();
    void serverBaseUrlOrder();
    void safeFolderName_data();
    void safeFolderName();
};

void TstLookup::classifyReply_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<ReplyKind>("kind");

    const auto row = [](const char *name, const char *body, ReplyKind kind) {
        QTest::newRow(name) << QString::fromUtf8(body) << kind;
    };
    row("server error", "ServerError: access denied", ReplyKind::ServerError);
    row("info error", "GetInfo: no device", ReplyKind::InfoError);
    row("record", R"({"dev_id":"QV8B2024001","dev_status":1})", ReplyKind::DeviceRecord);
    row("all three, ServerError wins", "dev_id GetInfo ServerError", ReplyKind::ServerError);
    row("GetInfo beats dev_id", "dev_id ... GetInfo", ReplyKind::InfoError);
    row("ServerError inside a description",
        R"({"dev_id":"QV1","dev_description":"last ServerError fixed","dev_status":1})",
        ReplyKind::ServerError);
    row("GetInfo inside a name", R"({"dev_id":"QV1","dev_name":"GetInfoDesk"})",
        ReplyKind::InfoError);
    row("marker glued to text", "xxServerErroryy", ReplyKind::ServerError);
    row("lower-case servererror", "servererror", ReplyKind::Unrecognised);
    row("lower-case getinfo", "getinfo", ReplyKind::Unrecognised);
    row("upper-case DEV_ID", R"({"DEV_ID":"QV1"})", ReplyKind::Unrecognised);
    row("cut markers", "ServerErro GetInf dev_i", ReplyKind::Unrecognised);
    row("empty body", "", ReplyKind::Unrecognised);
    row("plain text", "OK", ReplyKind::Unrecognised);
}

void TstLookup::classifyReply()
{
    QFETCH(QString, body);
    QFETCH(ReplyKind, kind);
    QCOMPARE(activation::classifyReply(body), kind);
}

// Every text key takes its value only from a JSON string.
void TstLookup::parseTextValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    QTest::newRow("string") << QByteArray(R"("Fjor 16")") << "Fjor 16";
    QTest::newRow("non-ASCII string")
        << QByteArray("\"\xda\xa9\xd9\x88\xd8\xb1\xd9\x88\xdb\x8c\xd9\x86\"")
        << QString::fromUtf8("\xda\xa9\xd9\x88\xd8\xb1\xd9\x88\xdb\x8c\xd9\x86");
    QTest::newRow("escaped quote") << QByteArray(R"("a \"b\"")") << "a \"b\"";
    QTest::newRow("empty string") << QByteArray(R"("")") << "";
    QTest::newRow("number") << QByteArray("5") << "";
    QTest::newRow("bool") << QByteArray("true") << "";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("array") << QByteArray(R"(["a"])") << "";
    QTest::newRow("object") << QByteArray(R"({"a":"b"})") << "";
}

void TstLookup::parseTextValue()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    for (const auto &[key, member] : TextKeys) {
        const auto reply =
            activation::parseDeviceReply("{\"" + QByteArray(key) + "\":" + json + "}");
        QVERIFY2(reply && (*reply).*member == expected, key);
    }
}

// Locker count and status: a number, or a string the toolkit reads as an integer.
void TstLookup::parseIntegerValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected");

    QTest::newRow("number 16") << QByteArray("16") << 16;
    QTest::newRow("number 1") << QByteArray("1") << 1;
    QTest::newRow("number 0") << QByteArray("0") << 0;
    QTest::newRow("negative number") << QByteArray("-3") << -3;
    QTest::newRow("largest int") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("number above int") << QByteArray("2147483648") << 0;
    QTest::newRow("huge number") << QByteArray("1e30") << 0;
    QTest::newRow("huge negative number") << QByteArray("-1e30") << 0;
    QTest::newRow("string 16") << QByteArray(R"("16")") << 16;
    QTest::newRow("string 1") << QByteArray(R"("1")") << 1;
    QTest::newRow("leading zeros") << QByteArray(R"("0016")") << 16;
    QTest::newRow("leading space") << QByteArray(R"(" 1")") << 1;
    QTest::newRow("trailing space") << QByteArray(R"("1 ")") << 1;
    QTest::newRow("trailing letter") << QByteArray(R"("16a")") << 0;
    QTest::newRow("minus sign") << QByteArray(R"("-3")") << -3;
    QTest::newRow("plus sign") << QByteArray(R"("+1")") << 1;
    QTest::newRow("blank string") << QByteArray(R"(" ")") << 0;
    QTest::newRow("decimal point") << QByteArray(R"("1.5")") << 0;
    QTest::newRow("hex") << QByteArray(R"("0x10")") << 0;
    QTest::newRow("Arabic-Indic digit") << QByteArray("\"\xd9\xa3\"") << 0;
    QTest::newRow("digits above int") << QByteArray(R"("2147483648")") << 0;
    QTest::newRow("digits below int") << QByteArray(R"("-2147483649")") << 0;
    QTest::newRow("empty string") << QByteArray(R"("")") << 0;
    QTest::newRow("array") << QByteArray("[16]") << 0;
    QTest::newRow("object") << QByteArray(R"({"n":16})") << 0;
    QTest::newRow("true") << QByteArray("true") << 0;
    QTest::newRow("null") << QByteArray("null") << 0;
}

void TstLookup::parseIntegerValue()
{
    QFETCH(QByteArray, json);
    QFETCH(int, expected);
    const auto lockers =
        activation::parseDeviceReply("{\"dev_lockers\":" + json + ",\"dev_status\":7}");
    const auto status =
        activation::parseDeviceReply("{\"dev_status\":" + json + ",\"dev_lockers\":9}");
    QVERIFY(lockers && status);
    QCOMPARE((QList<int>{lockers->dev_lockers, lockers->dev_status, status->dev_status,
                         status->dev_lockers}),
             (QList<int>{expected, 7, expected, 9}));
}

// Any JSON object is a record: no key is required, dev_id is never looked at,
// and keys are matched case and byte for byte. Anything else is no record.
void TstLookup::parseDeviceReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("parsed"); // as described() gives it

    const QString empty = QStringLiteral("||||||0|0");
    const QString none = QStringLiteral("no record");
    QTest::newRow("full record") << QByteArray(
        R"({"dev_id":"QV16F2024005","dev_name":"Riverside Galleria","dev_model":"Fjor",)"
        R"("dev_lockers":16,"dev_location":"Level 0","dev_address":"300 Quayside Boulevard",)"
        R"("dev_description":"Sixteen lockers","dev_status":1,"dev_timer_system":"08:30-21:30",)"
        R"("unrelated":"ignored"})")
                                 << "Riverside Galleria|Fjor|Level 0|300 Quayside "
                                    "Boulevard|Sixteen lockers|08:30-21:30|16|1";
    QTest::newRow("only dev_id") << QByteArray(R"({"dev_id":"QV8B2024001"})") << empty;
    QTest::newRow("dev_id of another type") << QByteArray(R"({"dev_id":[1,{"a":2}]})") << empty;
    QTest::newRow("empty object") << QByteArray("{}") << empty;
    QTest::newRow("keys in other case")
        << QByteArray(R"({"dev_id":"x","DEV_NAME":"n","Dev_Lockers":8,"dev_status ":1})") << empty;
    QTest::newRow("array") << QByteArray(R"([{"dev_id":"QV1","dev_status":1}])") << none;
    QTest::newRow("garbage") << QByteArray("<html>dev_id</html>") << none;
    QTest::newRow("plain text with dev_id")
        << QByteArray("dev_id=QV8B2024001&dev_status=1") << none;
    QTest::newRow("truncated object")
        << QByteArray(R"({"dev_id": "QVBROKEN0001", "dev_name": "cut off)") << none;
    QTest::newRow("object then garbage")
        << QByteArray(R"({"dev_id":"QV1","dev_status":1} x)") << none;
    QTest::newRow("JSON string") << QByteArray(R"("dev_id")") << none;
    QTest::newRow("JSON number") << QByteArray("1") << none;
    QTest::newRow("JSON null") << QByteArray("null") << none;
    QTest::newRow("empty body") << QByteArray() << none;
}

void TstLookup::parseDeviceReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, parsed);
    QCOMPARE(described(activation::parseDeviceReply(body)), parsed);
}

void TstLookup::lookupUrlPlainSerial()
{
    const auto url = [](const char *base, const char *devId) {
        return activation::lookupUrl(QLatin1String(base), QLatin1String(devId))
            .toString(QUrl::FullyEncoded);
    };
    QCOMPARE(url("http://127.0.0.1:8080", "QV16F2024005"),
             QStringLiteral(
                 "http://127.0.0.1:8080/Zelvatto_DeviceInfoByID.php?PsW=TqLmWd&Id=QV16F2024005"));
    QCOMPARE(url("https://directory.example:8443", "QV8B2024001"),
             QStringLiteral("https://directory.example:8443/Zelvatto_DeviceInfoByID.php"
                            "?PsW=TqLmWd&Id=QV8B2024001"));
}

// Whatever the ID holds, the query keeps exactly PsW and Id and the ID comes
// back unchanged, also after the URL went over the wire in encoded form.
void TstLookup::lookupUrlKeepsIdInsideQuery_data()
{
    QTest::addColumn<QString>("devId");
    QTest::newRow("ampersand") << "QV16&PsW=x";
    QTest::newRow("second Id") << "QV16&Id=QV8B2024001";
    QTest::newRow("hash") << "QV16#F2024";
    QTest::newRow("plus") << "QV16+F2024";
    QTest::newRow("percent") << "QV16%F2024";
    QTest::newRow("percent escape") << "QV16%41F20";
    QTest::newRow("space") << "QV16 F2024";
    QTest::newRow("equals") << "QV16=F2024";
    QTest::newRow("question mark and slash") << "QV/16?F=1";
    QTest::newRow("tab") << "QV16\tF2024";
    QTest::newRow("all together") << "AB&Id=X#1+%2";
    QTest::newRow("Persian") << persianSerial();
    QTest::newRow("accents") << QString::fromUtf8("Q\xc3\x9c\xc3\xa9-2024");
}

void TstLookup::lookupUrlKeepsIdInsideQuery()
{
    QFETCH(QString, devId);
    const QUrl url = activation::lookupUrl(QStringLiteral("http://127.0.0.1:8080"), devId);
    QVERIFY(url.isValid());
    QVERIFY(!url.hasFragment());
    QCOMPARE(url.path(), QStringLiteral("/Zelvatto_DeviceInfoByID.php"));

    for (const QUrl &seen : {url, QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode)}) {
        QStringList items;
        for (const auto &[key, value] : QUrlQuery(seen).queryItems(QUrl::FullyDecoded))
            items.append(key + QLatin1Char('=') + value);
        QCOMPARE(items, (QStringList{QStringLiteral("PsW=TqLmWd"), QStringLiteral("Id=") + devId}));
        QCOMPARE(activation::lookupDeviceId(seen), devId);
    }
}

void TstLookup::acceptedSerial_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("7 characters") << "QV8B202" << false;
    QTest::newRow("8 characters") << "QV8B2024" << true;
    QTest::newRow("20 characters") << "QV16F2024005QV16F202" << true;
    QTest::newRow("21 characters") << "QV16F2024005QV16F2024" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("7 plus a leading space") << " QV8B202" << true;
    QTest::newRow("6 plus spaces, 8 in all") << " QV8B20 " << true;
    QTest::newRow("6 plus one space") << "QV8B20 " << false;
    QTest::newRow("20 plus a space") << "QV16F2024005QV16F202 " << false;
    QTest::newRow("8 blanks") << "        " << false;
    QTest::newRow("20 blanks") << QString(20, QLatin1Char(' ')) << false;
    QTest::newRow("8 tabs and newlines") << "\t\n\t\n\t\n\t\n" << false;
    // Lengths are counted in UTF-16 units: each of these takes two.
    QTest::newRow("4 emoji = 8 units") << QString::fromUtf8("\xf0\x9f\x94\x92").repeated(4) << true;
    QTest::newRow("11 emoji = 22 units")
        << QString::fromUtf8("\xf0\x9f\x94\x92").repeated(11) << false;
}

void TstLookup::acceptedSerial()
{
    QFETCH(QString, serial);
    QFETCH(bool, accepted);
    QCOMPARE(activation::isAcceptedSerial(serial), accepted);
}

void TstLookup::serverBaseUrl_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("used");

    QTest::newRow("http with port") << QByteArray("http://192.0.2.7:9000") << true;
    QTest::newRow("https host name") << QByteArray("https://directory.example") << true;
    QTest::newRow("trailing slash") << QByteArray("http://192.0.2.7:9000/") << true;
    QTest::newRow("two trailing slashes") << QByteArray("http://192.0.2.7:9000//") << false;
    QTest::newRow("path") << QByteArray("http://192.0.2.7:9000/api") << false;
    QTest::newRow("query") << QByteArray("http://192.0.2.7:9000?x=1") << false;
    QTest::newRow("fragment") << QByteArray("http://192.0.2.7:9000#top") << false;
    QTest::newRow("user info") << QByteArray("http://user:pw@192.0.2.7:9000") << false;
    QTest::newRow("no scheme") << QByteArray("192.0.2.7:9000") << false;
    QTest::newRow("host only") << QByteArray("directory.example") << false;
    QTest::newRow("ftp scheme") << QByteArray("ftp://192.0.2.7:21") << false;
    QTest::newRow("no host") << QByteArray("http://") << false;
    QTest::newRow("bad port") << QByteArray("http://192.0.2.7:99999") << false;
    QTest::newRow("blank") << QByteArray("   ") << false;
}

void TstLookup::serverBaseUrl()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, used);

    QString compiledIn;
    {
        ServerUrlOverride unset(std::nullopt);
        compiledIn = activation::serverBaseUrl();
    }
    const QUrl fallback(compiledIn, QUrl::StrictMode);
    QVERIFY(fallback.isValid());
    QCOMPARE(fallback.scheme(), QStringLiteral("http"));
    QVERIFY(fallback.path().isEmpty());
    {
        ServerUrlOverride empty(QByteArray(""));
        QCOMPARE(activation::serverBaseUrl(), compiledIn);
    }

    testing::LogCapture log;
    ServerUrlOverride set(value);
    // A lone trailing slash is dropped, so the lookup path joins without "//".
    QString expected = QString::fromUtf8(value);
    if (expected.endsWith(QLatin1Char('/')))
        expected.chop(1);
    QCOMPARE(activation::serverBaseUrl(), used ? expected : compiledIn);
    const QString ignoredLine =
        QStringLiteral("QUORVIN_SERVER_URL ignored, not a base address: \"%1\"")
            .arg(activation::withoutUserInfo(QString::fromUtf8(value)));
    QCOMPARE(log.indexOf(ignoredLine) >= 0, !used);
}

void TstLookup::serverBaseUrlOrder_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("installed"); // the address set at install time
    QTest::addColumn<QString>("used");      // empty: the address compiled in
    QTest::addColumn<QString>("source");    // where it was found
    QTest::addColumn<QString>("logged");    // the line of a value passed over

    const QString set = u"https://directory.example"_s;
    const QString installTime = u"set at install"_s;
    QTest::newRow("environment first")
        << u"http://192.0.2.7:9000"_s << set << u"http://192.0.2.7:9000"_s
        << u"from QUORVIN_SERVER_URL"_s << QString();
    QTest::newRow("install time when the environment is empty")
        << QString() << set + u"/"_s << set << installTime << QString();
    QTest::newRow("install time when the environment is no address")
        << u"ftp://192.0.2.7"_s << set << set << installTime
        << u"QUORVIN_SERVER_URL ignored, not a base address: \"ftp://192.0.2.7\""_s;
    // A password must not reach the support log.
    QTest::newRow("address with a user and password is logged without them")
        << u"http://operator:pa55@192.0.2.7:9000/"_s << set << set << installTime
        << u"QUORVIN_SERVER_URL ignored, not a base address: \"http://192.0.2.7:9000/\""_s;
    QTest::newRow("install time value that is no address")
        << QString() << u"directory.example"_s << QString() << u"built in"_s
        << u"ServerUrl set at install ignored, not a base address: \"directory.example\""_s;
    QTest::newRow("neither") << QString() << QString() << QString() << u"built in"_s << QString();
}

void TstLookup::serverBaseUrlOrder()
{
    QFETCH(QString, environment);
    QFETCH(QString, installed);
    QFETCH(QString, used);
    QFETCH(QString, source);
    QFETCH(QString, logged);
    const QString compiledIn = activation::serverAddressFrom(QString(), QString()).url;
    testing::LogCapture log;
    const activation::ServerAddress address = activation::serverAddressFrom(environment, installed);
    QCOMPARE(address.url, used.isEmpty() ? compiledIn : used);
    QCOMPARE(QLatin1String(address.source), source);
    QCOMPARE(log.lines(), logged.isEmpty() ? QStringList() : QStringList{logged});
}

void TstLookup::safeFolderName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("sample serial") << "QV16F2024005" << true;
    QTest::newRow("URL-reserved characters") << "AB&Id=X#1+%2" << true;
    QTest::newRow("inner spaces") << "QV 16 F 2024" << true;
    QTest::newRow("single dots") << "QV.16.F2024" << true;
    QTest::newRow("Persian") << persianSerial() << true;
    QTest::newRow("slash") << "/" << false;
    QTest::newRow("slash inside") << "QV16/F2024" << false;
    QTest::newRow("absolute path") << "/etc/cron.d" << false;
    QTest::newRow("backslash") << "\\" << false;
    QTest::newRow("backslash inside") << "QV16\\F2024" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot dot inside") << "a..b" << false;
    QTest::newRow("climbing out") << "QV/../../evil01" << false;
    QTest::newRow("colon") << ":" << false;
    QTest::newRow("drive") << "C:" << false;
    QTest::newRow("drive path") << "C:evil0001" << false;
    QTest::newRow("control character") << QStringLiteral("QV16\x01"
                                                         "F2024")
                                       << false;
    QTest::newRow("newline") << "QV16\nF2024" << false;
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("QV16F2024") << false;
    QTest::newRow("DEL") << QStringLiteral("QV16\x7f") << false;
    QTest::newRow("question mark") << "QV16?F2024" << false;
    QTest::newRow("asterisk") << "QV16*F2024" << false;
    QTest::newRow("angle brackets and pipe") << "QV<16>|F2024" << false;
    QTest::newRow("double quote") << "QV16\"F2024" << false;
    QTest::newRow("trailing dot") << "QV16F2024." << false;
    QTest::newRow("trailing space") << "QV16F2024 " << false;
    QTest::newRow("device name") << "CON" << false;
    QTest::newRow("device name with extension") << "com1.serial" << false;
    QTest::newRow("device-like but longer") << "CONSOLE01" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "        " << false;
}

void TstLookup::safeFolderName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QString reason = QStringLiteral("untouched");
    QCOMPARE(activation::isSafeFolderName(name, &reason), safe);
    if (safe)
        QCOMPARE(reason, QStringLiteral("untouched"));
    else
        QVERIFY(!reason.isEmpty() && reason != QLatin1String("untouched"));
    QCOMPARE(activation::isSafeFolderName(name), safe);
}

QTEST_MAIN(TstLookup)
#include "tst_lookup.moc"
