/*
 * Talks to a post-code web service over SOAP: find turns a search term into candidates, and
 * postidresults turns one candidate's id into a full address. Both take the same path: address and
 * action from the settings, an envelope filled from a template file, a blocking POST in
 * http_request, a check in classify, then a parser that cuts the fields out with element. Problems
 * with settings, connection or service are shown where they arise, so callers receive just an
 * empty result. running_ and cancelled_ link the waiting request to cancel, which may be called
 * while the nested event loop runs.
 */
#include "guests/pca_client.h"

#include <QAuthenticator>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextStream>
#include <QUrl>

#include "framework/forms/messages.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/os/clock.h"

namespace guests {

namespace {

// Widths the retrieved fields are cut to.
struct address_field {
    const char* name;
    int width;  // 0: a number
};
// parse_response_retrieve walks this table, so a field not listed here never reaches the address.
// The names must be the element names of the answer.
constexpr address_field address_fields[] = {
    {"Udprn", 0},         {"Company", 40},        {"Department", 40},     {"Line1", 60},
    {"Line2", 60},        {"Line3", 60},          {"Line4", 60},          {"Line5", 60},
    {"PostTown", 30},     {"County", 30},         {"Postcode", 8},        {"Mailsort", 0},
    {"Barcode", 12},      {"Type", 13},           {"DeliveryPointSuffix", 2}, {"SubBuilding", 10},
    {"BuildingName", 20}, {"BuildingNumber", 13}, {"PrimaryStreet", 40},  {"SecondaryStreet", 40},
    {"DoubleDependentLocality", 10}, {"DependentLocality", 20}, {"PoBox", 15}, {"PrimaryStreetName", 20},
    {"PrimaryStreetType", 20}, {"SecondaryStreetName", 20}, {"SecondaryStreetType", 20}, {"CountryName", 30},
    {"CountryISO2", 2},   {"CountryISO3", 3},
};

}  // namespace

// A name that was never stored gives an empty text, the same as an element that came back empty.
QString pca_address::field(const QString& name) const
{
    const auto it = fields.find(name);
    return it == fields.end() ? QString() : it->second;
}

pca_client::pca_client(nelv& n, QWidget* owner) : n_(n), owner_(owner)
{
    // The request templates and the log are both looked for in this folder; the current directory
    // stands in when no application directory is set.
    folder = framework::g().run.g_appdirectory;
    if (folder.isEmpty())
        folder = QDir::currentPath();
}

// A code that is not found gives an empty text, so callers can't tell it from a blank setting and
// treat both as not set.
QString pca_client::getccodecontrol(const QString& code)
{
    if (!n_.code(QStringLiteral("pca"), xbase::value(code)))
        return {};
    return n_.control().trimmed();
}

std::pair<QString, QString> pca_client::postserv()
{
    // The setting is split at its first comma: "abc,EN" gives the key "abc" and the language "EN",
    // while "EN" alone gives an empty key and the language "EN".
    const QString v = getccodecontrol(QStringLiteral("postserv"));
    const qsizetype comma = v.indexOf(u',');
    if (comma < 0)
        return {QString(), v.trimmed()};
    return {v.left(comma).trimmed(), v.mid(comma + 1).trimmed()};
}

int pca_client::timeout_seconds()
{
    const QString t = n_.code(QStringLiteral("pca"), xbase::value(QStringLiteral("timeout"))) ? n_.control().trimmed() : QString();
    // The first two characters are skipped before the number is read, so "xx45" gives 45 seconds.
    // Zero, a negative number or text that is no number falls back to 30.
    const int s = t.mid(2).trimmed().toInt();
    return s > 0 ? s : 30;
}

void pca_client::tell(const QString& text, const QString& caption)
{
    forms::messages::tell(caption, text, forms::notice_icon::critical, owner_);
}

void pca_client::log(const QString& line)
{
    QFile f(QDir(folder).filePath(QStringLiteral("pca_http.log")));
    if (f.open(QIODevice::Append)) {
        f.write((line + QStringLiteral("\r\n")).toUtf8());
    }
}

// The apostrophe is replaced after the HTML escaping; the other way round, the ampersand of &apos;
// would itself be escaped. "O'Neil & Co" becomes "O&apos;Neil &amp; Co".
QString pca_client::xml_escape(const QString& s) { return s.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;")); }

QString pca_client::request_text(const QString& file, const std::map<QString, QString>& values)
{
    QFile f(QDir(folder).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(f.readAll());
    // Each key is the literal placeholder in the template, parentheses included, and each
    // occurrence is replaced. Values are escaped here, so callers must pass them raw.
    for (const auto& [place, v] : values)
        t.replace(place, xml_escape(v));
    return t;
}

void pca_client::cancel()
{
    // Set before the abort, because http_request reads it to report "cancelled" instead of the
    // network's error text. It is cleared at the next request, so a cancel with nothing running
    // has no later effect.
    cancelled_ = true;
    if (running_)
        running_->abort();
}

// Posts the envelope and waits for the reply, returning the body only for HTTP status 200. Any
// other outcome is told to the user and logged, and gives an empty text, which classify rejects
// without a second message.
QString pca_client::http_request(const QString& action, const QString& envelope, const QString& url)
{
    // the log exists after the first request, failed or not
    { QFile f(QDir(folder).filePath(QStringLiteral("pca_http.log"))); (void)f.open(QIODevice::Append); }
    const QString stamp = framework::datetime_text(os::clock::now_value());
    QNetworkAccessManager net;
    const QString proxy = getccodecontrol(QStringLiteral("proxy"));
    if (!proxy.isEmpty()) {
        const QStringList parts = proxy.split(u';', Qt::SkipEmptyParts);
        // Six parts separated by semicolons are required, and empty ones are dropped before
        // counting. Host, port, user, password and domain are parts 0, 1, 3, 4 and 5; part 2 is
        // not read.
        bool ok = parts.size() == 6;
        if (!ok) {
            tell(QStringLiteral("Incorrect format of proxy parameter. Check the settings. HTTP request will be done without using proxy."),
                 QStringLiteral("Warning!"));
        } else {
            bool port_ok = false;
            const int port = parts[1].trimmed().toInt(&port_ok);
            if (!port_ok || port <= 0 || port > 65535 || parts[0].trimmed().isEmpty()) {
                tell(QStringLiteral("Proxy properties were not successfuly assigned. Check the proxy parameter. HTTP request will be done without using proxy."),
                     QStringLiteral("Warning!"));
            } else {
                QNetworkProxy p(QNetworkProxy::HttpProxy, parts[0].trimmed(), quint16(port));
                // A domain goes in front of the user name: domain "DOM" and user "ann" give
                // "DOM\ann". A blank domain leaves the user name alone.
                const QString user = parts[5].trimmed().isEmpty() ? parts[3].trimmed()
                                                                   : parts[5].trimmed() + u'\\' + parts[3].trimmed();
                p.setUser(user);
                // The password is the one part used untrimmed, since spaces may belong to it.
                p.setPassword(parts[4]);
                net.setProxy(p);
            }
        }
    } else {
        net.setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("SOAPAction", action.toUtf8());
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    // Qt takes milliseconds here, so the default of 30 becomes 30000. When the time runs out the
    // reply is aborted with cancelled_ still false, so the error text is the network's own.
    req.setTransferTimeout(timeout_seconds() * 1000);
    cancelled_ = false;
    QNetworkReply* reply = net.post(req, envelope.toUtf8());
    running_ = reply;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // finished is emitted once, so entering the loop for a reply that had already finished would
    // wait forever. User input is held back during the wait, while other events are still handled.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Cleared before the reply is released, so that a later cancel can't abort a reply that is
    // gone.
    running_ = nullptr;
    // Without an HTTP response the attribute is missing and converts to 0, which is how "no
    // answer" is told from an HTTP error. With no answer both messages below appear and three
    // lines are logged; a 404 gives just the second message and two lines.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError err = reply->error();
    QString body;
    const bool answered = status != 0;
    if (err != QNetworkReply::NoError && !answered) {
        const QString failed = QStringLiteral("Unsuccessful HTTP request. Error: %1 - %2")
                                   .arg(int(err))
                                   .arg(cancelled_ ? QStringLiteral("cancelled") : reply->errorString());
        tell(failed);
        log(QStringLiteral("DATE ") + stamp + u' ' + failed);
    }
    if (!answered || status != 200) {
        const int reason = int(err);
        tell(QStringLiteral("Connection error %1 Please try again or see PCA_HTTP log file for details.").arg(reason));
        log(QStringLiteral("DATE ") + stamp + QStringLiteral(" Connection fail reason %1").arg(reason));
        log(QStringLiteral("Connection error text: ") + (answered ? QStringLiteral("HTTP status %1").arg(status) : reply->errorString()));
    } else {
        body = QString::fromUtf8(reply->readAll());
    }
    reply->deleteLater();
    return body;
}

// Finds the n-th element of a name, counted from 1, by plain text search that ignores case. An
// opening tag with attributes is not matched, and the content is returned as it stands, with
// entities not decoded. A missing element gives an empty text, just like an empty one, and the
// parsers' loops end on that.
QString pca_client::element(const QString& answer, const QString& name, int n)
{
    const QString open = u'<' + name + u'>', close = QStringLiteral("</") + name + u'>';
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = answer.indexOf(open, at + 1, Qt::CaseInsensitive);
        if (at < 0)
            return {};
    }
    const qsizetype start = at + open.size();
    const qsizetype end = answer.indexOf(close, start, Qt::CaseInsensitive);
    if (end < 0)
        return {};
    return answer.mid(start, end - start);
}

// Decides whether an answer is worth parsing. The wanted tag is tested first, so an answer that
// holds it is accepted whatever else it contains; after that come a SOAP fault, the service's own
// error entries and finally the caller's general message.
bool pca_client::classify(const QString& answer, const QString& wanted, const QString& other_message)
{
    if (answer.isEmpty())
        return false;
    if (answer.contains(wanted))
        return true;
    if (answer.contains(QLatin1String("<soap:Fault>"))) {
        QString fault = element(answer, QStringLiteral("soap:Fault"), 1);
        // Only the tags are removed, so the code, the text and the detail of the fault are shown
        // run together.
        for (const char* t : {"<faultcode>", "</faultcode>", "<faultstring>", "</faultstring>", "<detail>", "</detail>"})
            fault.remove(QString::fromLatin1(t), Qt::CaseInsensitive);
        tell(fault);
        return false;
    }
    if (answer.contains(QLatin1String("<Error>"))) {
        QString lines;
        // The n-th description, cause and resolution are taken to belong to the n-th error; the
        // first missing or empty error ends the list.
        for (int n = 1; !element(answer, QStringLiteral("Error"), n).isEmpty(); ++n) {
            lines += QStringLiteral("Error: ") + element(answer, QStringLiteral("Error"), n) + u'\r';
            lines += QStringLiteral("Description: ") + element(answer, QStringLiteral("Description"), n) + u'\r';
            lines += QStringLiteral("Cause: ") + element(answer, QStringLiteral("Cause"), n) + u'\r';
            lines += QStringLiteral("Resolution: ") + element(answer, QStringLiteral("Resolution"), n) + u'\r';
        }
        tell(lines);
        return false;
    }
    tell(other_message);
    return false;
}

std::vector<pca_candidate> pca_client::parse_response_find(const QString& answer)
{
    std::vector<pca_candidate> out;
    for (int n = 1;; ++n) {
        // The three parts are matched by position alone: the second candidate is made of the
        // second Id, StreetAddress and Place. This relies on each address in the answer carrying
        // all three elements.
        pca_candidate c{element(answer, QStringLiteral("Id"), n).left(11),
                        element(answer, QStringLiteral("StreetAddress"), n).left(60),
                        element(answer, QStringLiteral("Place"), n).left(80)};
        // All three must be empty to end the list, so a candidate without a street, for example,
        // is still kept.
        if (c.id.isEmpty() && c.street.isEmpty() && c.place.isEmpty())
            break;
        out.push_back(std::move(c));
    }
    return out;
}

pca_address pca_client::parse_response_retrieve(const QString& answer)
{
    pca_address a;
    for (const address_field& f : address_fields) {
        const QString name = QString::fromLatin1(f.name);
        const QString t = element(answer, name, 1);
        if (f.width == 0) {
            bool ok = false;
            const long long v = t.trimmed().toLongLong(&ok);
            (name == u"Udprn" ? a.udprn : a.mailsort) = ok ? v : 0;
            a.fields[name] = QString::number(ok ? v : 0);
        } else {
            a.fields[name] = t.left(f.width);
        }
    }
    return a;
}

std::vector<pca_candidate> pca_client::find(const QString& term, const QString& key, const QString& language)
{
    const QString url = getccodecontrol(QStringLiteral("interactfindsrv"));
    const QString action = getccodecontrol(QStringLiteral("soapactionfind"));
    // Both settings are checked before the envelope is built, so an incomplete setup costs no
    // request.
    if (url.isEmpty() || action.isEmpty()) {
        tell(QStringLiteral("You need PostcodeAnywhere InteractiveFind Service address and SOAP Find action!"));
        return {};
    }
    const QString envelope = request_text(QStringLiteral("pca_find_soap.txt"),
                                          {{QStringLiteral("(key)"), key},
                                           {QStringLiteral("(searchterm)"), term.left(60)},
                                           {QStringLiteral("(language)"), language.left(20)},
                                           {QStringLiteral("(filter)"), QString()},
                                           {QStringLiteral("(username)"), QString()}});
    // An empty answer has already been reported by http_request; classify then returns false
    // silently, and the caller sees an empty list as it does when no address is found.
    const QString answer = http_request(action, envelope, url);
    if (!classify(answer, QStringLiteral("<Id>"), QStringLiteral("No address is found!")))
        return {};
    return parse_response_find(answer);
}

std::optional<pca_address> pca_client::postidresults(const QString& id, const QString& key, const QString& language)
{
    const QString url = getccodecontrol(QStringLiteral("retreivebyidsrv"));
    const QString action = getccodecontrol(QStringLiteral("soapactionretr"));
    if (url.isEmpty() || action.isEmpty()) {
        tell(QStringLiteral("You need PostcodeAnywhere Retrieve by Id Service address and SOAP RetrievebyId action!"));
        return std::nullopt;
    }
    const QString envelope = request_text(QStringLiteral("pca_retrieve_soap.txt"),
                                          {{QStringLiteral("(key)"), key},
                                           {QStringLiteral("(id)"), id.left(11)},
                                           {QStringLiteral("(language)"), language.left(20)},
                                           {QStringLiteral("(username)"), QString()}});
    const QString answer = http_request(action, envelope, url);
    // The Udprn tag marks a retrieved address. Without it nullopt is returned rather than an
    // address of blank fields.
    if (!classify(answer, QStringLiteral("<Udprn>"), QStringLiteral("Another type of error occurs!")))
        return std::nullopt;
    return parse_response_retrieve(answer);
}

}  // namespace guests
