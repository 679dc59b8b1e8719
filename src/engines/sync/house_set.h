// house_set: a set of houses of a run (map, map_no_float, map_no_upload), keyed by org + firm
// (6 characters), walked in the order the houses were first put in.
#pragma once

#include "framework/house_key.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace engines::sync {

class house_set {
public:
    void add(const QString& org_firm)
    {
        if (!set_.contains(org_firm)) {
            set_.insert(org_firm);
            order_ << org_firm;
        }
    }
    bool contains(const QString& org_firm) const { return set_.contains(org_firm); }
    void clear()
    {
        set_.clear();
        order_.clear();
    }
    const QStringList& keys() const { return order_; }
    bool empty() const { return order_.isEmpty(); }
    // "org/firm" of a key, each part trimmed (the first 3 characters are the organisation).
    static QString shown(const QString& org_firm) { return framework::house_key::of_key(org_firm).org().trimmed() + u'/' + framework::house_key::of_key(org_firm).firm().trimmed(); }

private:
    QSet<QString> set_;
    QStringList order_;
};

}  // namespace engines::sync
