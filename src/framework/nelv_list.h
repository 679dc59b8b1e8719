// nelv_list: an ordered list of (tag, value) entries in which a tag may occur many times.
// It finds the first or the next entry of a tag, and can bound its searches by a window
// between two entries of a group tag (a downloaded booking is held in it: every element
// becomes an entry, a group is marked by its name with "START" and "STOP").
#pragma once

#include <vector>

#include <QStringList>

#include "platform/xbase/value.h"

class nelv_list {
public:
    nelv_list();

    void init();  // empties the list; arrays back to 50 slots
    void add(const QString& tag, const xbase::value& value);
    // The value of the first (next) entry of the tag; not found: .F. when asked for, else "".
    // With use_limit and a window set, the search stays strictly inside the window (get_next:
    // only its end is bounded).
    xbase::value get(const QString& tag, bool return_false_if_not_found = false, bool use_limit = false);
    xbase::value get_next(const QString& tag, bool return_false_if_not_found = false, bool use_limit = false);
    bool set_limit(const QString& tag);
    bool set_limit_next(const QString& tag);
    QStringList show_all() const;

    int value_count() const { return count_; }
    int capacity() const { return int(tags_.size()); }
    int position() const { return position_; }
    int limit_low() const { return low_; }  // 0 = no window
    int limit_up() const { return up_; }
    const QString& tag(int i) const { return tags_[size_t(i - 1)]; }  // 1-based
    const xbase::value& value(int i) const { return values_[size_t(i - 1)]; }

private:
    int find(const QString& tag, int from, int to) const;  // inclusive 1-based bounds; 0 = none
    xbase::value result(int found, bool return_false);

    std::vector<QString> tags_;
    std::vector<xbase::value> values_;
    int count_ = 0;
    int position_ = 0;
    int low_ = 0;
    int up_ = 0;
};
