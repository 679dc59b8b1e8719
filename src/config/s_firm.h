// s_firm: the house form, the editor of the house table. A list of the houses and eight
// detail pages (house mode, address, guest file and articles, free fields, texts, terms,
// neighbours and times, colours and accounts). Beyond the common editor shape it keeps the
// form's house on the row shown, gives a new or copied house its own guest file once its key
// is typed, copies the house type's flags, checks the combined hostel rule, and lets only
// administrators (level "30" and higher) change the guest-file house and the accounts.
// It always edits the house table of the installation the program runs in.
#pragma once

#include <vector>

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

class QComboBox;

namespace config {

class s_firm : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_firm(QWidget* parent = nullptr);

    void init() override;
    void refresh_form() override;

    // The controls that only level "30" and higher may change.
    QStringList admin_inputs() const;
    // The firmc picker's houses (codes), as listed now.
    QStringList guest_file_houses() const;

    // The rules run when inputs are left (also for code that drives the form).
    void org_left();
    void firm_left();
    void orgc_left();
    void housetype_left();
    void article_left(const QString& field, const QString& value);
    // The article pickers re-sorted in the order chosen on the order menu (g_ar_order: by
    // number or by match code).
    void reorder_articles();

private:
    // The pages, in their order, and the bar's rules.
    nelvdescript* page_heading();
    void build_key_page();
    void build_address_page();
    void build_articles_page();
    void build_free_fields_page();
    void build_texts_page();
    void build_terms_page();
    void build_neighbours_page();
    void build_accounts_page();
    void install_bar_hooks();
    db::cursor& row() const;
    QString text(const QString& field) const;
    void set_text(const QString& field, const QString& value);
    void fill_guest_file_houses();
    void refresh_names();
    void refresh_locks();
    QString article_name(const QString& article) const;

    struct article_input {
        QString field;
        nelvtextbox* box;
        i_article* picker;
        nelvdescript* name;
    };
    std::vector<article_input> articles_;
    std::vector<nelvdescript*> headers_;
    nelvcombobox* orgc_ = nullptr;
    nelvcombobox* firmc_ = nullptr;
    QString shown_orgc_;   // orgc as the last refresh showed it
};

}  // namespace config
