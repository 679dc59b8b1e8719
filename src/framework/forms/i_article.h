// i_article: the drop-down from which a user picks an article of the form's house, listed
// by article number (order "1") or by match code and number ("2"), in three columns. Its
// value is the article number whatever the order. The host's flags narrow the list to
// stock articles, packages or cash payment types, or widen it to disabled articles; on the
// cash desk it lists what may be sold there. A name of 3 or more characters typed in the
// text box beside it (the picker's name without its last character) narrows the list to the
// names containing it, compared as plain text without regard to case.
#pragma once

#include <QComboBox>

#include "platform/db/db_fwd.h"

class i_article : public QComboBox {
    Q_OBJECT
public:
    explicit i_article(const QString& name = QStringLiteral("i_article1"), QWidget* parent = nullptr);

    int currentorder = 1;
    QString corder = QStringLiteral("X");
    QString corg = QStringLiteral("***"), cfirm = QStringLiteral("***");
    bool filtered = false;
    bool usedisabled = false;
    bool usestock = false;
    bool usepackage = false;
    bool usepayment = false;

    // Where the picker lists from; the hosting form's session, house and name when unset.
    db::session* session = nullptr;
    QString house_org, house_firm;
    QString host_form;

    // Rebuilds the list when `order` (a text starting "2": by match code; null: the order
    // shown now) or the house changed; `filter` narrows it by name.
    void order(const QVariant& order = {}, const QVariant& filter = {});
    // The picker's start, run again on each refresh of its host.
    void init_picker();
    // Just before the list opens: narrows it by the typed name or restores it.
    void drop_down();

    // The article number of the chosen row (8 characters), empty when none.
    QString article() const;
    void set_article(const QString& article);
    // Column texts of row `row` (0-based).
    QStringList row_texts(int row) const;

    void showPopup() override;

private:
    struct source {
        db::session* s = nullptr;
        QString org, firm, form;
    };
    source where() const;
    void rebuild(int order, const QString& filter);
    bool refreshing_ = false;
};
