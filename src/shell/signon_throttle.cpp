#include "shell/signon_throttle.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace shell {

QString signon_throttle::key(const QString& usercode)
{
    // the code as the sign-on compares it: cut to 10, any case
    return xbase::rtrim(usercode.left(10)).toUpper();
}

int signon_throttle::wait_seconds(const QString& usercode) const
{
    const auto it = entries_.find(key(usercode));
    if (it == entries_.end() || !it->second.next_try.isValid())
        return 0;
    const qint64 ms = os::clock::now().msecsTo(it->second.next_try);
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void signon_throttle::failed(const QString& usercode)
{
    entry& e = entries_[key(usercode)];
    ++e.failures;
    if (e.failures <= free_failures)
        return;
    const int step = std::min(e.failures - free_failures - 1, 6);  // 1, 2, 4 ... 64
    const int wait = std::min(1 << step, max_wait_seconds);
    e.next_try = os::clock::now().addSecs(wait);
}

void signon_throttle::succeeded(const QString& usercode)
{
    entries_.erase(key(usercode));
}

int signon_throttle::failures(const QString& usercode) const
{
    const auto it = entries_.find(key(usercode));
    return it == entries_.end() ? 0 : it->second.failures;
}

}  // namespace shell
