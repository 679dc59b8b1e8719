/*
 * Builds the nation list in two passes: nelv's combobox() fills a collecting target, then each
 * code is looked up for its sort group and the sorted rows go to the caller's control. The lookups
 * use the shared c_code cursor, so its row may have changed afterwards.
 */
#include "framework/f_nation.h"

#include <algorithm>
#include <map>
#include <vector>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace {

// Collects what combobox() chooses, item by item.
class collect : public nelv::list_target {
public:
    std::vector<std::pair<QString, QString>> items;  // code, description
    void clear() override { items.clear(); }
    int count() const override { return int(items.size()); }
    void add_item(int item, int column, const QString& text) override
    {
        // Items are numbered from 1 and the list grows on demand, so an item's two columns may
        // arrive in either order.
        if (int(items.size()) < item)
            items.resize(size_t(item));
        (column == 1 ? items[size_t(item - 1)].first : items[size_t(item - 1)].second) = text;
    }
};

}  // namespace

void f_nation::combobox(const QString& field, nelv::list_target& control, const QString& prefix, int prefix_length,
                        const QString& language)
{
    collect rows;
    n_.combobox(field, rows, prefix, prefix_length, language);
    const bool by_name = framework::g().inst.g_natsort == QLatin1String("2");
    struct entry {
        QString key, code, description;
    };
    std::vector<entry> sorted;
    for (const auto& [code, description] : rows.items) {
        // This character sorts after ASCII letters and digits; a code keeps it when it is not
        // found or has no seventh control character.
        QString group = QString(QChar(0xff));
        if (n_.code(field, code)) {
            const QString control_text = n_.c_code().get(QStringLiteral("control")).text();
            if (control_text.size() >= 7 && control_text.at(6) != u' ')
                group = control_text.at(6);
        }
        const QString code_text = xbase::rtrim(code), name = xbase::rtrim(description);
        // Group "1", code "DE" and name "Germany" give the key "1DE", or "1Germany" by name; an
        // empty name falls back on the code.
        sorted.push_back({group + (by_name && !name.isEmpty() ? name : code_text), code_text, name});
    }
    // Keys differing only in case count as equal and keep their collected order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const entry& a, const entry& b) {
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
    control.clear();
    int item = 0;
    for (const entry& e : sorted) {
        ++item;
        control.add_item(item, 1, e.code);
        control.add_item(item, 2, e.description);
    }
}
