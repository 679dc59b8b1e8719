// A page range as users type it: "1-3,5,9-" (pages 1 to 3, 5, and 9 to the end). Blanks are
// ignored; an empty text is every page.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace report {

class page_range {
public:
    // nullopt when the text is not a range (letters, "0", "5-3").
    static std::optional<page_range> parse(const QString& text);
    static page_range all() { return {}; }

    bool contains(int page) const;
    // True when no page after `page` can be in the range (the rendering may stop).
    bool past_end(int page) const;

private:
    std::vector<std::pair<int, int>> spans_;  // inclusive; second 0 = to the end
};

}  // namespace report
