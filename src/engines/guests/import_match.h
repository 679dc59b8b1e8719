// import_match: the matching tests of the guest import from other installations. They decide
// whether a candidate of the own guest file is the source guest ("U", accepted: testing
// ends), a different person ("W", rejected), or is left to the user ("S", testing of this
// candidate ends). The list: three built-in tests, the installation's tests of code list
// "matchtest" in code order, a built-in closing test (a candidate or source guest with
// neither phone nor e-mail is rejected); without any configured test no test applies at all,
// not even the built-in ones.
//
// A configured test: characters 3-12 of its code hold one selector per field (names,
// match2, street, zip, country, firstname, city, name3, email, crmid): "Y" equal, "N"
// different, "S"/"X" Soundex codes equal/different, "E"/"Z" first 10 characters
// equal/different, a digit n the first n characters equal; any other character tests
// nothing. Character 1 of its control text is the mode letter.
#pragma once

#include <array>
#include <list>
#include <functional>
#include <utility>
#include <vector>

#include <QChar>
#include <QString>
#include <QStringView>

namespace engines::guests {

// A guest's field by name (trailing blanks may stay).
using guest_fields = std::function<QString(const QString& field)>;

class match_rest;

// The fields the matching tests read of one guest, each read once; every derived form of a
// field (trimmed, normal forms, Soundex codes, street and phone forms) is made at its first
// use and kept with the row, so that a source guest's forms serve all its candidates. Fields
// the tests seldom reach may be left to a `match_rest`, read when one of them is first used.
class match_row {
public:
    enum field : int { lastname, name1, firstname, name3, match2, street, zip, country, city, email, crmid, phone, field_count };
    enum form : int { trimmed, stripped, named, named_sound, trimmed_sound, stripped_sound, street_form, street_sound, phone_form, upper, form_count };
    static const QString& name_of(field f);

    match_row() = default;
    // Each field read once through `fields`.
    match_row(const guest_fields& fields);  // NOLINT(google-explicit-constructor): a row from its fields
    void set(field f, const QString& text)
    {
        raw_[size_t(f)] = text;
        pending_ &= ~(1u << unsigned(f));
    }
    // The fields of `fields` (a bit per field, 1 << f) read from `rest` at the first use of
    // one of them; `rest` outlives the row.
    void defer(const match_rest& rest, long long recno, unsigned fields)
    {
        rest_ = &rest;
        recno_ = recno;
        pending_ = fields;
    }
    const QString& raw(field f) const
    {
        if (pending_ & (1u << unsigned(f)))
            read_rest();
        return raw_[size_t(f)];
    }
    // The field without the blanks around it, made for each call (nothing kept).
    QStringView view(field f) const { return QStringView(raw(f)).trimmed(); }
    // view(f).isEmpty(), decided at the first character that is not a blank
    bool blank(field f) const;
    // Made at the first call and kept with the row; the reference stays valid while the
    // row does.
    const QString& get(field f, form k) const;

private:
    void read_rest() const;

    static constexpr int kept = 8;  // forms held in the row itself
    mutable std::array<QString, field_count> raw_;
    const match_rest* rest_ = nullptr;
    long long recno_ = 0;
    mutable unsigned pending_ = 0;  // the fields still to be read from rest_
    mutable std::array<QString, kept> made_;
    mutable std::array<unsigned char, size_t(field_count) * size_t(form_count)> keys_;  // of the forms made, in order
    mutable int count_ = 0;
    mutable std::list<QString> more_;  // the forms beyond those held in the row
};

// Where a row's fields left for later are read from (a stored guest by its record number):
// asked once, at the first use of any of them.
class match_rest {
public:
    virtual ~match_rest() = default;
    // The fields of `fields` (a bit per field) of the guest `recno` into `into`; those it
    // cannot read stay empty.
    virtual void read(long long recno, unsigned fields, std::array<QString, match_row::field_count>& into) const = 0;
};

class import_match {
public:
    struct test {
        std::function<bool(const match_row& candidate, const match_row& source)> holds;  // empty: never holds
        QChar mode;
    };
    struct candidate {
        match_row fields;
        bool rejected = false;
    };

    // Normal form: lower case, - . ' " _ / \ , ! removed, umlauts and ß spelt out, & as "en".
    static QString stripchars(const QString& text);
    static QString name_form(const QString& text);    // normal form without blanks
    static QString street_form(const QString& text);  // also without "strasse", "straße", "str"
    static QString phone_form(const QString& text);   // digits as dialled, the last 8
    // phone_form(text) == form, without making the form of `text`
    static bool same_phone(QStringView text, QStringView form);
    static QString soundex(const QString& text);

    // The list from the codes of "matchtest" (code, control text) in code order, deleted
    // ones left out by the caller; `available` false when there is none.
    static std::vector<test> read_tests(const std::vector<std::pair<QString, QString>>& codes, bool& available);
    // The fields the list reads (the built-in tests' and those of the configured codes).
    static std::vector<match_row::field> fields_read(const std::vector<std::pair<QString, QString>>& codes);
    // Those of them the list reads of a candidate only once its phone or e-mail agreed or its
    // last name is a salutation (name 1, first name and name 3 of the built-in tests), where no
    // configured code tests them.
    static std::vector<match_row::field> fields_seldom_read(const std::vector<std::pair<QString, QString>>& codes);
    // Runs the list over the candidates in their order, marking the rejected ones; the
    // index of the accepted candidate, or -1.
    static int apply(const std::vector<test>& tests, bool available, std::vector<candidate>& candidates, const match_row& source);
};

}  // namespace engines::guests
