// articles_page: the article page (page 10, "s_reser10" to configuration) of the reservation
// form. The reservation's articles and price agreements (s_reser_pr) as an ordered list
// i_list, which edit mode renumbers 1..n (Ctrl+Up / Ctrl+Down move the selected row), the
// row editor of the selected row below it, and the reservation's price guest code. The row's
// price follows engines::prices::reser_article_price, the rule the automatic invoice bills by; rows
// the cash desk posted (locked) are neither changed nor deleted here. Everything stays in the
// form's buffer until the reservation is saved.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

#include "framework/forms/form_page.h"

class QLabel;
class QPoint;
class QPushButton;
class QTableWidget;

namespace reservation {

class page_header;

class articles_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser10";
    articles_page(nelvform& form, QWidget* host);
    ~articles_page() override;

    void refresh_page() override;

    // --- what the user does (and tests drive) ------------------------------------------
    void add_row();                  // i_cmdAdd
    void delete_row();               // i_cmdDel
    // The list's right-click menu in edit mode: add an article after the selected one, and
    // delete the selected one unless it is locked; true when an entry was chosen.
    bool list_menu(const QPoint& where);
    void select(int position);       // a click on item `position` (0-based; -1 none)
    void move_item(int from, int to);
    // A new row of `article` billed once ("42") on the arrival day, today once the stay began,
    // `times` its multiplier: the road of a scanned article and of a cash button.
    bool add_article(const QString& article, const xbase::decimal& times);
    // The article typed into i_article and confirmed.
    bool type_article(const QString& article);
    int selected() const;
    int items() const;
    // The list's cells of item `position`: article, text, bill date, price, currency, "",
    // billing rule, info, item id.
    QStringList item(int position) const;
    // Whether the editor's control `name` takes input now.
    bool takes(const QString& name) const;

    QTableWidget* i_list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void fill_list();
    void renumber();
    void show_editor();
    void apply_rule(bool just_changed);
    bool current_belongs() const;
    bool go_item(long long itemid);
    QString reservation_key() const;
    db::cursor& rows() const;

    std::unique_ptr<page_header> header_;
    std::vector<forms::form_control*> editor_;
    QWidget* c1_ = nullptr;
    QLabel* d_article_ = nullptr;
    i_article* picker_ = nullptr;           // i_article1
    nelvcmdbutton* order_button_ = nullptr; // cmdorderar
    QPushButton* add_ = nullptr;
    QPushButton* del_ = nullptr;
    std::vector<long long> ids_;     // the list's item ids in order
    QString previous_article_;
    bool filling_ = false;
};

}  // namespace reservation
