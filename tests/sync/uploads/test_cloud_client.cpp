// The cloud report client against a stand-in client program: the command line and the
// secrets on the client's input, the request files, the answers (records, failures, none, a
// client that does not end), the call's private folder going after use, the log without
// secrets, and the dictionary's item cache on a set clock.
#include <QtTest>

#include <QTemporaryDir>
#include <QTimer>

#include "engines/correspondence/cloud_client.h"
#include "platform/os/clock.h"

using namespace engines::correspondence::cloud;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One recorded call of the stand-in.
struct call_seen {
    QStringList args, input;
    QString folder_rights, request_kind;
    QStringList request;  // the request file's lines (without their CR LF)
};

class standin {
public:
    standin()
    {
        api_client::set_program(s(CLOUD_STANDIN));
        qputenv("HQ_STANDIN_DIR", dir.path().toUtf8());
        qputenv("HQ_STANDIN_ANSWER", dir.filePath(s("answer")).toUtf8());
        qunsetenv("HQ_STANDIN_SLEEP_MS");
        qunsetenv("HQ_STANDIN_NO_ANSWER");
        answer("ok\r\n");
    }
    void answer(const QByteArray& text)
    {
        QFile f(dir.filePath(s("answer")));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    int calls() const { return int(QDir(dir.path()).entryList({s("call*.txt")}).size()); }
    call_seen call(int n) const
    {
        QFile f(dir.filePath(s("call%1.txt").arg(n)));
        f.open(QIODevice::ReadOnly);
        call_seen c;
        QStringList* into = nullptr;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line == u"ARGS")
                into = &c.args;
            else if (line == u"INPUT")
                into = &c.input;
            else if (line.startsWith(s("FOLDER ")) && into == &c.input)
                c.folder_rights = line.mid(7);
            else if (line.startsWith(s("REQUEST ")) && c.request_kind.isEmpty()) {
                c.request_kind = line.mid(8);
                into = &c.request;
            } else if (into)
                *into << (line.endsWith(u'\r') ? line.chopped(1) : line);
        }
        while (!c.input.isEmpty() && c.input.back().isEmpty())
            c.input.removeLast();
        while (!c.request.isEmpty() && c.request.back().isEmpty())
            c.request.removeLast();
        return c;
    }
    QTemporaryDir dir;
};

}  // namespace

class test_cloud_client : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { os::clock::reset(); }
    void answers();
    void upload_command_line();
    void request_files_and_picks();
    void failures();
    void dictionary_cache();
};

void test_cloud_client::answers()
{
    struct answer_case {
        const char* name;
        QByteArray text;
        bool ok;
        std::vector<std::vector<std::pair<const char*, xbase::value>>> records;
        const char* message;
    };
    const xbase::value yes(true), no(false);
    const answer_case cases[] = {
        {"lines outside any record", "ok\r\nID 1\r\nName x\r\n", true, {}, ""},
        {"an empty record is not counted", "ok\n[\n]\n", true, {}, ""},
        {"records, keys before the first blank, LF and CR ends",
         "ok\r\n[\r\nID 7\r\nName Two words \r\n]\r[\rB_IsAdmin True \r\nB_Show yes\r\n\r\n",
         true,
         {{{"QDS_ID", xbase::value(s("7"))}, {"QDS_Name", xbase::value(s("Two words "))}},
          {{"QDS_IsAdmin", yes}, {"QDS_Show", no}}},
         ""},
        {"a property after a closed record starts one", "ok\n[\nID 1\n]\nID 2\n]\n", true,
         {{{"QDS_ID", xbase::value(s("1"))}}, {{"QDS_ID", xbase::value(s("2"))}}}, ""},
        {"an unfinished record: dropped at the end and by a new [", "ok\n[\nID 1\n[\nID 2\n]\n[\nID 3\n", true,
         {{{"QDS_ID", xbase::value(s("2"))}}}, ""},
        {"a failure's lines joined", "failed\r\nNo such\r\n organisation.\r\n", false, {}, "No such organisation."},
        {"UTF-8 values", "ok\n[\nName K\xc3\xb6ln\n]\n", true, {{{"QDS_Name", xbase::value(s("K\xc3\xb6ln"))}}}, ""},
    };
    for (const answer_case& c : cases) {
        const data d = read_answer(c.text);
        QVERIFY2(d.isok == c.ok && d.errormessage == s(c.message), c.name);
        QVERIFY2(d.datacount() == int(c.records.size()), c.name);
        for (size_t i = 0; i < c.records.size(); ++i) {
            QVERIFY2(d.records[i].props.size() == c.records[i].size(), c.name);
            for (size_t k = 0; k < c.records[i].size(); ++k)
                QVERIFY2(d.records[i].props[k].first == s(c.records[i][k].first) &&
                             d.records[i].props[k].second == c.records[i][k].second,
                         c.name);
        }
    }
    // a line of 9000 bytes is read as two lines: two properties
    const data long_line = read_answer("ok\n[\nKey " + QByteArray(8996, 'x') + "\n]\n");
    QCOMPARE(long_line.datacount(), 1);
    QCOMPARE(long_line.records[0].props.size(), size_t(2));
    QCOMPARE(long_line.records[0].props[0].second.text().size(), 8192 - 4);
}

void test_cloud_client::upload_command_line()
{
    standin st;
    QTemporaryDir logs;
    const QString log = logs.filePath(s("cloud.log"));
    st.answer("ok\r\n[\r\nID 42\r\n]\r\n");
    organization_client client(s("account"), s("acc-pass"));
    client.logfile = log;
    client.deletetempfile = false;
    client.open(s(" hostel-org "), s("org-secret"));
    const data d = client.Reports->upload_binary(s("/tmp/report 1.pdf"), s("2024-03-10/report-1"), s("PDF"));
    QVERIFY(d.isok);
    QCOMPARE(d.datacount(), 1);
    QCOMPARE(st.calls(), 1);
    const call_seen c = st.call(1);
    QCOMPARE(c.args.mid(1), (QStringList{s("UPLOADFILE"), s("hostel-org"), s("-"), s("/tmp/report 1.pdf"),
                                         s("2024-03-10/report-1"), s("PDF"), s("0")}));
    // the answer file: "_r" and eight characters, in a folder of the call's own, gone after it
    const QFileInfo answer(c.args[0]);
    QVERIFY(answer.fileName().startsWith(s("_r")) && answer.fileName().size() == 10);
    QCOMPARE(c.folder_rights, s("7700"));
    QVERIFY(!QFileInfo::exists(answer.absolutePath()));
    // the secret on the client's input only
    QCOMPARE(c.input, QStringList{s("org-secret")});

    // the account's calls: its password and the admin's on the input, "-" on the line
    const data added = client.add(organization_client::create(s("Hostel"), s("hostel"), s("admin"), s("adm-pass"), 5));
    QVERIFY(added.isok);
    const call_seen a = st.call(2);
    QCOMPARE(a.args.mid(1), (QStringList{s("ADDORGANIZATION"), s("account"), s("-"), s("Hostel"), s("hostel"), s("admin"),
                                         s("-"), s("5")}));
    QCOMPARE(a.input, (QStringList{s("acc-pass"), s("adm-pass")}));
    // the log: client, answer file, action and parameters, never a secret
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(f.readAll());
    QVERIFY(logged.contains(s("UPLOADFILE \"/tmp/report 1.pdf\" \"2024-03-10/report-1\" \"PDF\" \"0\"\r\n")));
    QVERIFY(logged.contains(s("ADDORGANIZATION \"Hostel\" \"hostel\" \"admin\" \"***\" \"5\"\r\n")));
    for (const char* secret : {"acc-pass", "org-secret", "adm-pass"})
        QVERIFY2(!logged.contains(s(secret)), secret);

    // the export dialog's upload
    st.answer("ok\r\n");
    QCOMPARE(upload_report(s("account"), s("acc-pass"), s("org"), s("sec"), s("/tmp/r.pdf"), s("d/r")), QString());
    QCOMPARE(st.call(3).args.mid(1, 4), (QStringList{s("UPLOADFILE"), s("org"), s("-"), s("/tmp/r.pdf")}));
    st.answer("refused\r\nQuota exceeded.\r\n");
    QCOMPARE(upload_report(s("account"), s("acc-pass"), s("org"), s("sec"), s("/tmp/r.pdf"), s("d/r")), s("Quota exceeded."));
}

void test_cloud_client::request_files_and_picks()
{
    standin st;
    organization_client client(s("account"), s("acc-pass"));
    client.open(s("org"), s("sec"));
    user u = users_client::create(s("anna"), s("pw"), s("Anna Berg"), s("x"), s("desk"));
    u.qds_language = s("DE");
    u.qds_rootfolder = s("monthly REPORTS");
    QVERIFY(client.Users->update(u).isok);
    const call_seen c = st.call(1);
    QCOMPARE(c.request_kind, s("_RU"));
    QCOMPARE(c.request, (QStringList{s("["), s("ID "), s("UserName anna"), s("RealName Anna Berg"), s("IsAdmin true"),
                                     s("Roles desk"), s("Email "), s("Language de"), s("RootFolder Monthly Reports"),
                                     s("StartPage "), s("StartPageFullPath "), s("Theme "), s("]")}));
    QCOMPARE(c.args.last().section(u'/', -1).left(3), s("_RU"));

    // folders: "path/" for rights; a bare user name for a deletion
    QVERIFY(client.Folders->get_rights(s("Monthly")).isok);
    QCOMPARE(st.call(2).args.mid(1), (QStringList{s("GETFOLDERRIGHTS"), s("org"), s("-"), s("Monthly/")}));
    QVERIFY(client.Users->remove(s(" anna ")).isok);
    QCOMPARE(st.call(3).args.last(), s(" anna "));

    // a pick from the list: by name, trailing blanks aside; a missing one fails
    st.answer("ok\n[\nUserName anna  \nRealName Anna\n]\n[\nUserName bob\n]\n");
    const data found = client.Users->get(s("anna"));
    QVERIFY(found.isok && found.datacount() == 1 && found.records[0].text(s("QDS_RealName")) == s("Anna"));
    const data missing = client.Users->get(s("carl "));
    QVERIFY(!missing.isok && missing.datacount() == 0);
    QCOMPARE(missing.errormessage, s("User (carl) does not exist."));
}

void test_cloud_client::failures()
{
    standin st;
    organization_client client(s("account"), s("acc-pass"));
    client.open(s("org"), s("sec"));
    // a client that writes no answer, or none at all
    qputenv("HQ_STANDIN_NO_ANSWER", "1");
    data d = client.Reports->get_list(s("x"));
    QVERIFY(!d.isok);
    QCOMPARE(d.errormessage, s("Cannot read returned values"));
    qunsetenv("HQ_STANDIN_NO_ANSWER");
    api_client::set_program(st.dir.filePath(s("missing-client")));
    QCOMPARE(client.Reports->get_list(s("x")).errormessage, s("Cannot read returned values"));
    api_client::set_program(s(CLOUD_STANDIN));

    // a client that does not end is ended after the time-out, the program's events turning
    qputenv("HQ_STANDIN_SLEEP_MS", "5000");
    client.Reports->timeout_ms = 600;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer took;
    took.start();
    d = client.Reports->get_list(s("x"));
    QVERIFY(!d.isok);
    QVERIFY(d.errormessage.contains(s("did not end")));
    QVERIFY(took.elapsed() < 3000);
    QVERIFY(ticks >= 3);
}

void test_cloud_client::dictionary_cache()
{
    standin st;
    st.answer("ok\n[\nID Opened\nName Opened on\nOrder 3\nShow TRUE\nShowInGrid no\nDataType date \n]\n"
              "[\nID Total\nDataType DECIMAL\n]\n[\nID Flag\nDataType BIT\n]\n");
    os::clock::set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    organization_client client(s("account"), s("acc-pass"));
    client.open(s("org"), s("sec"));
    dictionary_client& dict = *client.Dictionary;
    struct conversion_case {
        const char* id;
        xbase::value value;
        const char* text;
    };
    const conversion_case cases[] = {
        {"opened", xbase::value(xbase::date::from_ymd(2024, 3, 1)), "2024-03-01"},
        {"Total", xbase::value(xbase::decimal::parse(s("12.50")).value()), "12.50"},
        {"FLAG", xbase::value(true), "true"},
    };
    for (const conversion_case& c : cases)
        QVERIFY2(dict.to_string(s(c.id), c.value) == s(c.text), c.id);
    QCOMPARE(st.calls(), 1);  // the list loaded once
    QVERIFY(dict.to_string(s("Opened"), xbase::value(s("a text"))).startsWith(dictionary_client::error_marker));
    QCOMPARE(dict.to_value(s("Opened"), s("2024-03-01")), xbase::value(xbase::date::from_ymd(2024, 3, 1)));
    QCOMPARE(dict.to_value(s("Flag"), s(" True")), xbase::value(true));

    // a folder property of type DATE with a text: nothing is sent, the conversion's error comes back
    const data refused = client.Folders->update_properties(s("Monthly"), s("Opened"), xbase::value(s("soon")));
    QVERIFY(!refused.isok && !refused.errormessage.startsWith(dictionary_client::error_marker));
    QCOMPARE(st.calls(), 1);
    QVERIFY(client.Folders->pcache.rows.empty());
    // a date is sent in the request file "_FP", the cache emptied
    QVERIFY(client.Folders->update_properties(s("Monthly"), s("Opened"), xbase::value(xbase::date::from_ymd(2024, 3, 2))).isok);
    const call_seen sent = st.call(2);
    QCOMPARE(sent.request_kind, s("_FP"));
    QCOMPARE(sent.request, (QStringList{s("["), s("Opened 2024-03-02"), s("]")}));
    QCOMPARE(sent.args.mid(1, 4), (QStringList{s("UPDATEFOLDERPROPERTIES"), s("org"), s("-"), s("Monthly/")}));

    // five minutes on the cache still holds; a second later it is loaded again
    os::clock::set(QDateTime(QDate(2024, 3, 10), QTime(12, 5)));
    dict.to_string(s("Total"), xbase::value(xbase::decimal(1)));
    QCOMPARE(st.calls(), 2);
    os::clock::set(QDateTime(QDate(2024, 3, 10), QTime(12, 5, 1)));
    dict.to_string(s("Total"), xbase::value(xbase::decimal(1)));
    QCOMPARE(st.calls(), 3);
    // an id the list lacks is fetched by itself; still missing: an error text
    QVERIFY(dict.to_string(s("Unknown"), xbase::value(s("x"))).startsWith(dictionary_client::error_marker));
    QCOMPARE(st.calls(), 4);
}

QTEST_MAIN(test_cloud_client)
#include "test_cloud_client.moc"
