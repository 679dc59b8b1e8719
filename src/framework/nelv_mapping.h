// nelv_mapping: an in-memory key/value map that long calculations keep on their form (the
// floating-allotment recalculation collects a day's guest numbers in it). Entries keep
// their insertion order and a key occurs once; texts that differ only by trailing blanks
// are the same key. Callers iterate over key(i)/value(i) for i = 1..size().
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QStringList>

#include "platform/xbase/value.h"

class nelv_mapping {
public:
    explicit nelv_mapping(xbase::value default_value = xbase::value(false), std::optional<int> size_step = {});

    // Init: empties the map and sizes both arrays to `size_step` elements.
    void init(xbase::value default_value, std::optional<int> size_step = {});

    void set(const xbase::value& key, const xbase::value& value);
    // An existing key's value is raised by `value` (numbers summed, texts joined).
    void add(const xbase::value& key, const xbase::value& value);
    xbase::value get(const xbase::value& key) const;
    bool exist(const xbase::value& key) const;
    int get_position(const xbase::value& key) const;  // 1..size, 0 when missing
    void remove(const xbase::value& key);             // `delete`: later entries move up
    void clear();                                     // size 0; the arrays keep their length
    // Calls `fn` once per entry with (key, value, extra arguments). Of the extra arguments
    // (at most ten; nullopt = omitted) those after the last one that is present and not .F.
    // are left out.
    using walker = std::function<void(const xbase::value& key, const xbase::value& value,
                                      const std::vector<xbase::value>& extra)>;
    void walk(const walker& fn, const std::vector<std::optional<xbase::value>>& extra = {}) const;
    int scan_key(const xbase::value& key) const;      // first array index holding it, 0 when none
    QStringList show_all() const;                     // "1:  key  -  value" per entry

    int size() const { return size_; }
    int size_step() const { return size_step_; }
    int capacity() const { return int(keys_.size()); }
    const xbase::value& key(int i) const { return keys_[size_t(i - 1)]; }     // 1-based
    const xbase::value& value(int i) const { return values_[size_t(i - 1)]; }
    const xbase::value& default_value() const { return default_; }

    static bool same_key(const xbase::value& a, const xbase::value& b);

private:
    void append(const xbase::value& key, const xbase::value& value);

    std::vector<xbase::value> keys_;
    std::vector<xbase::value> values_;
    int size_ = 0;
    int size_step_ = 10;
    xbase::value default_;
};
