// http_post's further headers (in order, after the content headers), a header that would
// break the request refused before anything is sent, and an answer longer than its cap
// reported as no answer.
#include <QtTest>

#include "fixtures/fake_http.h"
#include "platform/net/http_post.h"

class test_http_post : public QObject {
    Q_OBJECT

private slots:
    void headers_and_cap();
};

void test_http_post::headers_and_cap()
{
    fixtures::fake_http f;
    f.script({200, "<ok/>"});
    net::http_request q;
    q.url = QUrl(f.url(QStringLiteral("/rooms")));
    q.content_type = "application/xml; charset=utf-8";
    q.body = "<rooms/>";
    q.headers = {{"Authorization", "Bearer tok"}, {"X-Extra", "1"}};
    const net::http_answer ok = net::http_post(q);
    QVERIFY2(ok.ok(), qPrintable(ok.error));
    QCOMPARE(f.requests().size(), size_t(1));
    const QByteArray head = f.requests()[0].head;
    QVERIFY(head.endsWith("Content-Length: 8\r\nAuthorization: Bearer tok\r\nX-Extra: 1\r\nConnection: close"));

    for (const QByteArray& bad : {QByteArray("tok\r\nX-Injected: 1"), QByteArray("tok\n")}) {
        q.headers = {{"Authorization", "Bearer " + bad}};
        const net::http_answer refused = net::http_post(q);
        QCOMPARE(refused.status, 0);
        QVERIFY(!refused.error.isEmpty());
    }
    QCOMPARE(f.requests().size(), size_t(1));

    f.script({200, QByteArray(5000, 'x')});
    q.headers.clear();
    q.max_answer = 1000;
    const net::http_answer long_one = net::http_post(q);
    QCOMPARE(long_one.status, 0);
    QVERIFY(long_one.error.contains(QStringLiteral("longer")));
}

QTEST_MAIN(test_http_post)
#include "test_http_post.moc"
