// The four text rules of the reference and proportional marks and the
// workers that apply them to the selected dimensions.
#include "dimensions/readers/reference_marks.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dimensions/readers/dimension_reader.h"
#include "foundation/core/console_output.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/messages/messages.h"
#include "host/include/ads_entities.h"

namespace kv {
namespace {

constexpr std::size_t npos = std::string::npos;

// The text put between an opening and a closing mark. The marks go inside
// the brace of an MTEXT group, so that the group stays outermost:
// {\H2;<>} becomes {(\H2;<>)}.
std::string wrapped(const std::string& text, char open, char close) {
    std::string out;
    if (!text.empty() && text.front() == '{')
        out = std::string("{") + open + text.substr(1);
    else
        out = open + text;
    if (text.find('}') == text.size() - 1) {
        out.back() = close;
        out += '}';
    } else {
        out += close;
    }
    return out;
}

// Turns one kind of mark into the other: the characters at first and last
// are replaced.
std::string swapped(const std::string& text, std::size_t first, char open, std::size_t last, char close) {
    std::string out = text;
    out[first] = open;
    out[last] = close;
    return out;
}

// The characters at first and last (first < last) taken out.
void remove_pair(std::string& text, std::size_t first, std::size_t last) {
    text.erase(last, 1);
    text.erase(first, 1);
}

using TextRule = int (*)(std::string& text);

struct Worker {
    std::int32_t list_site;
    std::int32_t modify_site;
    int message;
    TextRule rule;
};

int make_reference_rule(std::string& text) {
    std::string out;
    if (wrap_reference_text(text, out) == 0) return 0;
    text = std::move(out);
    return 1;
}

int make_proportional_rule(std::string& text) {
    std::string out;
    if (wrap_proportional_text(text, out) == 0) return 0;
    text = std::move(out);
    return 1;
}

enum class Outcome { NotDimension, Changed, Unchanged };

// Puts the new text into group 1 and sends the list back; the entity is
// redrawn only once the host took the change.
bool send_text(resbuf* list, resbuf& group, const std::string& text, std::int32_t modify_site) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(group.resval.rstring);
    group.resval.rstring = copy;
    if (ADS_tools_entmod(modify_site, list) != RTNORM) return false;
    ads_name name = {0, 0};
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == -1) {
            name[0] = rb->resval.rlname[0];
            name[1] = rb->resval.rlname[1];
            break;
        }
    }
    ADS_tools_entupd(name);
    return true;
}

Outcome apply_to_entity(const Worker& worker, const EntityName& entity) {
    const ads_name name = {entity.words[0], entity.words[1]};
    resbuf* list = ADS_tools_entget(worker.list_site, 0, name);
    if (list == nullptr) return Outcome::NotDimension;
    Outcome outcome = Outcome::NotDimension;
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0) {
            if (rb->resval.rstring == nullptr || std::strcmp(rb->resval.rstring, "DIMENSION") != 0) break;
        } else if (rb->restype == 1) {
            std::string text = rb->resval.rstring != nullptr ? rb->resval.rstring : "";
            const bool changed = worker.rule(text) == 1 && send_text(list, *rb, text, worker.modify_site);
            outcome = changed ? Outcome::Changed : Outcome::Unchanged;
            break;
        }
    }
    ADS_tools_relrb(worker.list_site, &list);
    return outcome;
}

int run_worker(const Worker& worker, std::int32_t count, const EntityName* names) {
    int changed = 0;
    int unchanged = 0;
    for (std::int32_t i = 0; i < count && names != nullptr; ++i) {
        switch (apply_to_entity(worker, names[i])) {
            case Outcome::Changed: ++changed; break;
            case Outcome::Unchanged: ++unchanged; break;
            case Outcome::NotDimension: break;
        }
    }
    std::string report;
    get_message(worker.message, report);
    format_message_int(0, count, report);
    format_message_int(0, changed, report);
    format_message_int(0, unchanged, report);
    print_text(report + "\n");
    return changed;
}

}  // namespace

int wrap_reference_text(const std::string& text, std::string& out) {
    if (text.empty()) {
        out = "(<>)";
        return 1;
    }
    const std::size_t value = text.find("<>");
    // A proportional mark becomes a reference mark.
    if (has_proportional_mark(text)) {
        out = swapped(text, text.find('<'), '(', text.rfind('>'), ')');
        return 1;
    }
    if (value != npos) {
        if (has_reference_mark(text)) return 0;
    } else if (text.find('(') != npos && text.find(')') != npos) {
        // A text of the user's own that already carries parentheses.
        return 0;
    }
    out = wrapped(text, '(', ')');
    return 1;
}

int unwrap_reference_text(std::string& text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == npos || close == npos || open >= close) return 0;
    remove_pair(text, open, close);
    return 1;
}

int wrap_proportional_text(const std::string& text, std::string& out) {
    if (text.empty()) {
        out = "<<>>";
        return 1;
    }
    const std::size_t value = text.find("<>");
    if (value == npos) return 0;
    // A reference mark becomes a proportional mark.
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open < value && close != npos && value < close) {
        out = swapped(text, open, '<', close, '>');
        return 1;
    }
    if (has_proportional_mark(text)) return 0;
    out = wrapped(text, '<', '>');
    return 1;
}

int unwrap_proportional_text(std::string& text) {
    const std::size_t value = text.rfind("<>");
    if (value == npos) return 0;
    const std::size_t open = text.find('<');
    const std::size_t close = text.rfind('>');
    if (open >= value || close == npos || value + 1 >= close) return 0;
    remove_pair(text, open, close);
    return 1;
}

int make_reference_dimensions(std::int32_t count, const EntityName* names) {
    return run_worker({86, -62, 151, make_reference_rule}, count, names);
}

int remove_reference_dimensions(std::int32_t count, const EntityName* names) {
    return run_worker({87, -63, 152, unwrap_reference_text}, count, names);
}

int make_proportional_dimensions(std::int32_t count, const EntityName* names) {
    return run_worker({89, -64, 156, make_proportional_rule}, count, names);
}

int remove_proportional_dimensions(std::int32_t count, const EntityName* names) {
    return run_worker({90, -65, 157, unwrap_proportional_text}, count, names);
}

}  // namespace kv
