// web_service_answer: what the imports of the own booking server's web services share (the
// web check-in participants, the mobile door keys, the housekeeping answers and the
// do-not-rent list).
//
// - Reading: the answer is parsed whole by QXmlStreamReader into a small tree before anything
//   changes. A document type declaration is refused (no entity of the channel's is ever
//   expanded, external or internal), as are an answer over its size limit and one that is not
//   well formed. The XML declaration is dropped first: the text has been decoded already, so
//   whatever encoding it names no longer applies.
// - Houses: a booking of an answer is taken only when its org + firm is the house of an
//   enabled connection of the current block (same server and channel house).
// - Storing: the import changes its tables in buffers of its own, opened in the run's data
//   session, and stores them together with the connection's next booking number in one
//   transaction once the whole answer was read, forced over other writers. A failure reverts
//   every buffer (the booking number too, so the answer comes again) and appends status text
//   "904" of list in_status naming the table.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "engines/sync/sync_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::sync {

class channel_request;
struct post_target;

namespace web_service {

// The answers' size limits: the participants carry their registration forms as PDF files.
constexpr qsizetype participants_limit = qsizetype(48) * 1024 * 1024;
constexpr qsizetype answer_limit = qsizetype(4) * 1024 * 1024;

struct element {
    QString name;
    QHash<QString, QString> attributes;
    QString text;                   // the character data directly inside, blanks kept
    std::vector<element> children;

    // The first element of that name below this one, in document order (nullptr: none).
    const element* find(const QString& child) const;
    // Its text, empty when there is none.
    QString value(const QString& child) const { return find(child) ? find(child)->text : QString(); }
    // Every element of that name below this one, in document order, not looking inside one
    // found (a booking inside a booking is not a booking of its own).
    std::vector<const element*> all(const QString& name) const;
    bool has_attribute(const QString& a) const { return attributes.contains(a); }
    QString attribute(const QString& a) const { return attributes.value(a); }
};

// The document's root element; nothing, with the reason, when the text is over `limit`,
// holds a document type declaration or does not parse.
std::optional<element> parse(const QString& text, qsizetype limit, QString* problem = nullptr);

// The same for an answer of the run: a refused one is reported as a bad answer with its reason.
std::optional<element> parse_answer(run_context& run, const QString& text, qsizetype limit);
// Posts `fields` to the service of `to` with the answer held to answer_limit (the client's own
// limit back after it), and parses the answer; nothing after a reported error.
std::optional<element> post_for_answer(run_context& run, const channel_request& fields, const post_target& to);

// The root's `count` attribute and its first `count` child elements (fewer when the answer
// holds fewer); 0 and none when the attribute is missing or not a whole number.
std::vector<const element*> counted_children(const element& root, long long* count = nullptr);

// The houses (org + firm) of the enabled connections of the current connection's block.
QSet<QString> block_houses(run_context& run);

// The bookings of an answer (the root itself, or its "booking" children) whose house (org +
// firm, padded as the connections store them) is one of the block's; each other one is
// passed with a warning naming `what` ("web check-in", "door keys"). `regnr` is the last
// booking number among all of them: a foreign house's booking still moves the number, so it is
// not fetched for ever.
struct block_bookings {
    std::vector<const element*> own;
    std::optional<xbase::decimal> regnr;
    size_t all = 0;
};
block_bookings bookings_of_block(run_context& run, const element& root, const QString& what);

// A date "yyyy-mm-dd" or a date-time "yyyy-mm-ddThh:mm:ss" of an answer; empty when blank or
// not one.
xbase::value date_of(const QString& text);
xbase::value datetime_of(const QString& text);

// The buffers of one import, in the run's data session, and their one save.
class buffered_store {
public:
    // `tables`: alias of the buffer -> the table it opens, in the order they are saved;
    // `order` the tag of each (lkey when empty and present).
    struct table {
        QString alias, name, order;
    };
    buffered_store(run_context& run, std::vector<table> tables);
    ~buffered_store();
    buffered_store(const buffered_store&) = delete;
    buffered_store& operator=(const buffered_store&) = delete;

    db::cursor& at(const QString& alias);
    // Saves every buffer and, when `regnr` is given, the connection's in_count = regnr + 1 (never
    // lowered) in one transaction, forced. False after a failure: everything reverted and the
    // "904" status text with `shown` appended, and the store's words as the run's warning.
    bool store(const QString& shown, const std::optional<xbase::decimal>& regnr);

private:
    run_context& run_;
    std::vector<std::pair<QString, db::cursor*>> cursors_;
};

// Status text `code` of list in_status with "#1" replaced by `p1`, `fallback` when missing.
QString status_text(run_context& run, const QString& code, const QString& fallback, const QString& p1 = {});

}  // namespace web_service

}  // namespace engines::sync
