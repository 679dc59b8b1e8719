// s_attrpack: the attraction packages of a house with their template events (s_attrevent
// type "P"), edited on the attraction calendar by day offset and in the event editor, and
// saved with the package in the bar's one transaction. A copy takes the source's templates
// under the new code; a deleted package takes its templates with it. Opened for another
// form's package input it pastes the current package code there (forms::code_paste).
#pragma once

#include <vector>

#include "framework/forms/code_paste.h"
#include "framework/forms/config_editor.h"
#include "platform/xbase/value.h"

class QSpinBox;

namespace desk_api {
class article_inputs;
class colour_pair;
}  // namespace desk_api

namespace attractions {

class a_attrcal;
class s_attrevent_edit;

class s_attrpack : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_attrpack(forms::code_paste::opening o = {}, QWidget* parent = nullptr);
    void load() override;
    void refresh_form() override;
    // The days the calendar shows (capped at 31).
    void set_days(int days);
    std::vector<xbase::value> package_fields() const;  // org, firm, "P" and pack of the current package

    a_attrcal* A_attrcal1 = nullptr;
    s_attrevent_edit* S_attrevent_edit1 = nullptr;
    QSpinBox* nights = nullptr;
    desk_api::article_inputs* articles_ = nullptr;
    desk_api::colour_pair* colours_ = nullptr;
    forms::code_paste paste;

private:
    void set_editor_context();
    void copy_templates();
    std::vector<xbase::value> copied_from_;  // the source package of a copy (its package_fields)
};

}  // namespace attractions
