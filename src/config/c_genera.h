// c_genera: the general settings dialog. Five pages of inputs, each bound to one key of
// the settings table; OK writes the changed keys through the one settings writer in one
// transaction and only then sets the installation variables of the running session, so a
// write that fails is reported and changes nothing. Only users from the administration
// level on may store settings, whoever opened the dialog.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace config {

class c_genera : public nelvform {
    Q_OBJECT

public:
    explicit c_genera(QWidget* parent = nullptr);
    ~c_genera() override;

    // What OK would store for `key` now (the input's value).
    QString working(const QString& key) const;
    bool ok_enabled() const;
    // OK: false when the level does not allow it or a write failed (the message shown and
    // kept in `last_error`); the dialog then stays open with the user's choices.
    bool cmdok_click();
    void cmdcancel_click();
    // The colour button's choice (the system's colour dialog unless replaced; an invalid
    // colour = cancelled).
    static std::function<QColor(const QColor&)> choose_colour;
    void colour_button();
    // Runs after OK has set the variables (the main window shows or hides its status bar).
    static std::function<void()> applied;

    QString last_error;

protected:
    void init() override;
    // The description boxes show the pickers' own descriptions again after a refresh.
    void refresh_form() override;

private:
    enum class kind { picker, text, check, check_unless_n, colour, house };
    struct setting {
        QString key;
        kind k;
        QWidget* input = nullptr;
        QString shown;    // what the input showed when it was filled
        QString stored;   // the row's value as read; empty when the row is missing
    };
    // The input of a setting, its place in settings_ taken.
    forms::page_item input(const QString& key, kind k, int max_length = 0);
    void fill();
    void fill_houses();
    QString threshold();
    void refuse(const QString& row, const QString& fallback, const QString& detail = {});
    setting* find(const QString& key);
    const setting* find(const QString& key) const;

    nelvpageframe* pages_ = nullptr;
    std::unique_ptr<forms::form_builder> build_;
    std::vector<setting> settings_;
    QComboBox* house_ = nullptr;
    QLabel* house_descript_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* ok_ = nullptr;
    QString colour_;
};

}  // namespace config
