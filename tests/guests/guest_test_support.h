// What the guest tests share: guest numbers as stored, and the answers to the form's
// questions (every question its first button, every notice kept).
#pragma once

#include <QStringList>

#include "fixtures/house_fixture.h"
#include "framework/forms/messages.h"

namespace guest_tests {

inline QString no(int n) { return fixtures::house_fixture::guest_no(n); }

struct answers {
    QStringList told;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return 1;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

}  // namespace guest_tests
