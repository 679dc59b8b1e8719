// article_key: the article input of the price editors (the price list and the price rules),
// the key of their records: the text input i_article with the article's name beside it
// (d_article, looked up in the house's articles, blank when there is none), the find button
// cmdfind that opens the article form as a picker (reached through the form registry; a
// second click while it is open brings it back to the front) and the drop of an article
// dragged from the article form's list, taken only while a new record is being added and
// only from a list of the same house.
#pragma once

#include <QHash>
#include <QObject>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"

class QPushButton;

namespace prices {

class article_key : public QObject {
    Q_OBJECT

public:
    // `edited` is the form's edited table, `articles` its cursor over the house's articles.
    article_key(nelvform& form, nelvbtns*& bar, QString edited, QString articles);

    // The row of the page: the input (its Valid shows the name), the name and the find button.
    forms::page_item row();
    // Shows the current article's name again (after a refresh or a move).
    void show_name();
    // The name of `article` among the house's articles, blank when there is none. Names are
    // kept from one refresh of the form to the next (the list asks at every cell it draws).
    QString name_of(const QString& article);
    void forget_names() { names_.clear(); }
    // The name of the article in row `row` of the list `list` over the edited table.
    QString name_in(const forms::grid_view& list, int row);
    // The drop of `house` + `article` onto the input: taken only while adding and for the
    // form's house. True when the article went into the input.
    bool take_drop(const QString& house, const QString& article);
    // The find button: opens the article picker or brings it back.
    void find();

    nelvtextbox* input = nullptr;     // i_article
    nelvdescript* name = nullptr;     // d_article
    QPushButton* cmdfind = nullptr;
    nelvform* picker() const;         // the open article picker (cmdfind keeps it)

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool may_drop(const QString& house) const;
    nelvform& form_;
    nelvbtns*& bar_;
    QString edited_, articles_;
    QHash<QString, QString> names_;  // by house + article
};

}  // namespace prices
