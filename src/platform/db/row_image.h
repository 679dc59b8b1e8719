// The values of one record as a trigger sees them (before or after the change).
#pragma once

#include <vector>

#include <QString>

#include "platform/db/table_def.h"
#include "platform/xbase/value.h"

namespace db {

class row_image {
public:
    row_image(const table_def& def, std::vector<xbase::value> values, long long recno)
        : def_(&def), values_(std::move(values)), recno_(recno) {}

    const table_def& def() const { return *def_; }
    long long recno() const { return recno_; }  // 0 for a row not stored yet
    const xbase::value& get(int field) const { return values_[size_t(field)]; }
    const xbase::value& get(const QString& field) const;  // throws db::error(errc::not_found)
    // The text of a text field as stored (padded), empty for a value of another kind; what
    // the before-commit rules compare.
    QString text(const char* field) const;
    const std::vector<xbase::value>& values() const { return values_; }

private:
    const table_def* def_;
    std::vector<xbase::value> values_;
    long long recno_;
};

}  // namespace db
