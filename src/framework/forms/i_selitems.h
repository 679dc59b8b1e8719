// i_selitems: the list of accounts or articles from which a report's rows are chosen. It
// holds code and description in two columns, several rows selectable. On leaving it the
// form's `reportselitems` becomes the chosen codes, each padded or cut to 8, as a list of
// values that report layouts compare against (never spliced into an expression); with
// nothing chosen the list holds the one value "#*12-780", which matches no code.
//
// `content` says what the list holds: "S" the revenue accounts of the payment articles,
// "P" the payment articles, "I" all other articles, anything else the code list "account".
#pragma once

#include <QStringList>
#include <QTreeWidget>

#include "framework/forms/form_control.h"
#include "framework/nelv.h"

class i_selitems : public QTreeWidget, public forms::form_control, public nelv::list_target {
    Q_OBJECT
public:
    explicit i_selitems(const QString& name = QStringLiteral("i_selitems"), QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;

    QString content = QStringLiteral("S");
    QString contentcur = QStringLiteral("Y");

    // The value that stands for "nothing chosen".
    static QString nothing_chosen() { return QStringLiteral("#*12-780"); }
    // The width a chosen code is padded or cut to: an article's, and an account as the code
    // list's accounts compare.
    static constexpr int code_width = 8;

    // Init: fills the list for `content` and the house of `config` (the form's nelv1 when
    // omitted) from that house and its code lists; nothing when it is filled for both
    // already, so a choice made stays while the report changes within one kind.
    void fill(nelv* config = nullptr);
    // Filled again whatever it holds: a house chosen (again) shows the rows stored since.
    void refill(nelv* config = nullptr);
    // LostFocus: the selection into reportselitems (and the form's property of that name).
    void lost_focus() override;
    const QStringList& reportselitems() const { return reportselitems_; }

    // nelv::list_target, for the code list "account".
    void clear() override;
    int count() const override { return topLevelItemCount(); }
    void add_item(int item, int column, const QString& text) override;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void publish();
    QStringList reportselitems_{nothing_chosen()};
    QString filled_house_;  // org + firm of the rows it holds
};
