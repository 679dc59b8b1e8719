// house_set: a set of houses of a run (map, map_no_float, map_no_upload), keyed by org + firm
// (6 characters), walked in the order the houses were first put in.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace channels {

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
    static QString shown(const QString& org_firm) { return org_firm.left(3).trimmed() + u'/' + org_firm.mid(3).trimmed(); }

private:
    QSet<QString> set_;
    QStringList order_;
};

}  // namespace channels
