// Declaration of one table: its database, fields and index tags. Read from a .tbl
// file (see parse) or built in code for work cursors and tests.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/db/field_def.h"
#include "platform/db/tag_def.h"

namespace db {

class table_def {
public:
    table_def() = default;
    table_def(QString name, QString database) : name_(std::move(name)), database_(std::move(database)) {}

    // Text of a .tbl file:
    //   # comment
    //   table s_reser_d
    //   pkey
    //   field org C 3 | field beds N 5 1 | field regdate D | ...
    //   tag lkey unique = org+firm+ident | tag no = org+firm FOR .F.
    // `source` names the file in error messages. Throws db::error(errc::schema).
    static table_def parse(const QString& text, const QString& database, const QString& source = {});

    const QString& name() const { return name_; }
    const QString& database() const { return database_; }  // "hqfix", "hqvar", "hqshared"; "temp" for work cursors
    void set_name(const QString& n) { name_ = n; }
    void set_database(const QString& d) { database_ = d; }

    const std::vector<field_def>& fields() const { return fields_; }
    const std::vector<tag_def>& tags() const { return tags_; }
    int field_count() const { return int(fields_.size()); }
    const field_def& field(int i) const { return fields_[size_t(i)]; }
    int field_index(const QString& name) const;   // case-insensitive; -1 when absent
    const tag_def* tag(const QString& name) const; // case-insensitive; nullptr when absent
    bool has_pkey() const;                         // an auto-increment field `pkey`

    // Builders; throw db::error(errc::schema) on a duplicate or invalid declaration.
    table_def& add_field(const field_def& f);
    table_def& add_pkey();                          // field pkey I, numbered on save
    table_def& add_tag(const tag_def& t);
    table_def& add_tag(const QString& name, const QString& key, const QString& filter = {}, bool unique = false);
    void remove_tag(const QString& name);

    // A number drawn when this layout's fields were last set, never drawn again: a table
    // that went and another at its address, a copy, or one with fields added since all
    // answer another number, so lookups kept under it cannot meet another layout.
    std::uint64_t serial() const { return serial_.value; }

    friend bool operator==(const table_def&, const table_def&) = default;

private:
    struct layout_serial {
        std::uint64_t value = next();
        layout_serial() = default;
        layout_serial(const layout_serial&) : value(next()) {}
        layout_serial& operator=(const layout_serial&)
        {
            value = next();
            return *this;
        }
        void renew() { value = next(); }
        static std::uint64_t next();
        friend bool operator==(const layout_serial&, const layout_serial&) { return true; }  // not part of the layout
    };
    layout_serial serial_;
    QString name_;
    QString database_;
    std::vector<field_def> fields_;
    std::vector<tag_def> tags_;
};

}  // namespace db
