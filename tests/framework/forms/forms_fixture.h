// An installation with the configuration tables, the house table and a small room table
// `t_room` (house-scoped, key org+firm+room, an empty-house order "no"), with a child table
// `t_bed` per room and a second child `t_note`, for forms built in tests.
#pragma once

#include <memory>

#include "../config_fixture.h"
#include <QLineEdit>

#include "framework/forms/form_control.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"

namespace fixture {

inline std::shared_ptr<db::schema> forms_schema()
{
    auto s = config_schema();
    s->add(db::table_def::parse(QStringLiteral(
        "table t_room\n"
        "pkey\n"
        "field org C 3\nfield firm C 3\nfield room C 9\nfield descript C 40\nfield beds N 3 0\n"
        "field arrival D\nfield active L\nfield kind C 2\nfield floor N 1 0\nfield notes M\n"
        "field user C 10\nfield wdate T\nfield cdate T\n"
        "tag lkey unique = org+firm+room\n"
        "tag descript = org+firm+UPPER(descript)\n"
        "tag no = org+firm FOR .F.\n"), QStringLiteral("hqvar")));
    s->add(db::table_def::parse(QStringLiteral(
        "table t_bed\n"
        "field org C 3\nfield firm C 3\nfield room C 9\nfield bed C 2\nfield label C 20\n"
        "tag lkey unique = org+firm+room+bed\n"), QStringLiteral("hqvar")));
    s->add(db::table_def::parse(QStringLiteral(
        "table t_note\n"
        "field org C 3\nfield firm C 3\nfield room C 9\nfield text C 40\n"
        "tag lkey unique = org+firm+room\n"), QStringLiteral("hqvar")));
    return s;
}

// The least text box of the control protocol, for tests that need a control before the
// framework's own boxes are at hand.
class plain_box : public QLineEdit, public forms::form_control {
public:
    plain_box(const QString& name, QWidget* parent, const QString& source = {}) : QLineEdit(parent)
    {
        setObjectName(name);
        control_source = source;
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::text_box; }
    xbase::value value() const override { return xbase::value(text()); }
    void set_value(const xbase::value& v) override { setText(v.is_text() ? v.text() : QString()); }
};

// A control holding a value of any kind (a tick box, a spinner, a date box) for tests.
class value_box : public QWidget, public forms::form_control {
public:
    value_box(const QString& name, QWidget* parent, forms::control_kind k, xbase::value v)
        : QWidget(parent), kind_(k), v_(std::move(v))
    {
        setObjectName(name);
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return kind_; }
    xbase::value value() const override { return v_; }
    void set_value(const xbase::value& v) override { v_ = v; }
    QString display_text() const override { return shown; }
    QString shown;

private:
    forms::control_kind kind_;
    xbase::value v_;
};

struct forms_installation : installation {
    forms_installation() : installation({}, forms_schema()) { nelvform::set_installation(inst); }
};

}  // namespace fixture
