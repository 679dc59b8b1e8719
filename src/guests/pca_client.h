// pca_client: the post-code address service, a SOAP 1.1 service over HTTP POST. The find
// takes a post code and answers candidate addresses (id, street line, place line); the
// retrieve by id answers one address in 30 fields. Entries of the code list "pca" configure
// it (endpoints, SOAP actions, account key and language, proxy, time-out); the requests are
// the installation's templates pca_find_soap.txt and pca_retrieve_soap.txt in the program
// folder with their placeholders replaced by XML-escaped values. Failures are shown and
// appended to pca_http.log; the account key and the proxy login never reach a message or
// a log line.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"

class QWidget;
class QNetworkReply;

namespace guests {

struct pca_candidate {
    QString id, street, place;
};

// The retrieved address: the 30 fields by their names.
struct pca_address {
    std::map<QString, QString> fields;
    long long udprn = 0, mailsort = 0;
    QString field(const QString& name) const;
};

class pca_client {
public:
    pca_client(nelv& n, QWidget* owner);

    // An entry's control string, trimmed; empty when there is none.
    QString getccodecontrol(const QString& code);
    // Account key and language of "postserv".
    std::pair<QString, QString> postserv();
    // The connect time-out of the entry "timeout", in seconds.
    int timeout_seconds();

    // The body of the answer, or empty text after a failure, which it has shown and logged.
    QString http_request(const QString& action, const QString& envelope, const QString& url);
    // The find: the candidates, empty when none (why shown).
    std::vector<pca_candidate> find(const QString& term, const QString& key, const QString& language);
    // The retrieve by id; nullopt on failure (shown).
    std::optional<pca_address> postidresults(const QString& id, const QString& key, const QString& language);

    // Answers.
    static QString element(const QString& answer, const QString& name, int n);
    static std::vector<pca_candidate> parse_response_find(const QString& answer);
    static pca_address parse_response_retrieve(const QString& answer);
    static QString xml_escape(const QString& s);

    // Stops a request that is waiting (the dialog's cancel).
    void cancel();
    // Folder of the templates and the log; the program folder unless set.
    QString folder;

private:
    void tell(const QString& text, const QString& caption = QStringLiteral("ATTENTION!"));
    void log(const QString& line);
    QString request_text(const QString& file, const std::map<QString, QString>& values);
    // Classifies an answer; true when it holds what the operation asked for.
    bool classify(const QString& answer, const QString& wanted, const QString& other_message);

    nelv& n_;
    QWidget* owner_;
    QNetworkReply* running_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace guests
