// The stored form of a table's fields, row after row, with the last row's kept per field.
#pragma once

#include <vector>

#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/table_layout.h"

namespace db {

// The stored form of the fields of rows written one after the other (a save, a fill). A
// text or number equal to the same field's value in the row before (a blank, the house's
// code) takes that stored form again: most values of a batch of new rows repeat, and
// converting each costs more than writing it. A stored form stays as it is until the next
// row's value of its field is encoded, so it may be bound without a copy.
class row_encoder {
public:
    explicit row_encoder(const table_layout& L) : L_(L), last_(size_t(L.def().field_count())) {}
    const sql_value& operator()(int i, const xbase::value& v)
    {
        const field_def& f = L_.def().field(i);
        memo& m = last_[size_t(i)];
        if (field_codec::is_text(f)) {
            const QString& t = v.text();
            // A text shared with the row before's (the blank row's) is known without a look.
            const bool same = m.set && t.size() == m.text.size() && (t.constData() == m.text.constData() || t == m.text);
            if (!same) {
                m.stored = field_codec::encode(f, v, L_.map());
                m.text = t;
                m.set = true;
            }
        } else if (f.type == xbase::kind::number) {
            // The same digits at the same scale store alike (a conformed value has the
            // field's decimals, so that is what repeats).
            const xbase::decimal& n = v.number();
            if (!m.set || n.scale() != m.number.scale() || n.mantissa() != m.number.mantissa()) {
                m.stored = field_codec::encode(f, v, L_.map());
                m.number = n;
                m.set = true;
            }
        } else {
            m.stored = field_codec::encode(f, v, L_.map());
        }
        return m.stored;
    }

private:
    struct memo {
        bool set = false;
        QString text;
        xbase::decimal number;
        sql_value stored;
    };
    const table_layout& L_;
    std::vector<memo> last_;
};

}  // namespace db
