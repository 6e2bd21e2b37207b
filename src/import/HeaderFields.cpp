/*
 * Turns column names into field numbers in two steps. HeaderNames cuts a header line into cleaned
 * names in field order, and ResolveFieldNames looks each requested name up in such a list, writing
 * its position, counted from 1, into a copy of the caller's fields. Nothing is thrown here for a
 * name that fails: the first one ends the search and its message goes into Problem.
 */
#include "import/HeaderFields.h"

#include "import/ImportMessages.h"

namespace zeltrovan {

namespace {

std::string_view Trimmed(std::string_view text) noexcept {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// ASCII letters alike in either case; other bytes (UTF-8 among them) as they are.
bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The opening quote makes the list non-empty even after an empty name, so "nothing" stands only
// for a header without fields.
std::string Listed(std::span<const std::string> names) {
    std::string list;
    for (const std::string& name : names) {
        list += list.empty() ? "\"" : ", \"";
        list += name;
        list += '"';
    }
    return list.empty() ? "nothing" : list;
}

} // namespace

std::vector<std::string> HeaderNames(const TDelimitedColumns& splitter, std::string_view line) {
    std::vector<std::string> names;
    splitter.EachField(line, [&](std::int32_t, std::string_view text) {
        text = Trimmed(text);
        std::string name;
        // The length test keeps a lone quote from counting as both ends, which would make size() -
        // 2 wrap around. Blanks inside the quotes stay part of the name.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
            text = text.substr(1, text.size() - 2);
            for (std::size_t i = 0; i < text.size(); ++i) {
                name += text[i];
                // For a""b the first quote is kept and the second skipped, giving a"b; an unpaired
                // quote is kept as it is.
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                }
            }
        } else {
            name = text;
        }
        names.push_back(std::move(name));
        return true;
    });
    return names;
}

TNamedFields ResolveFieldNames(const TDelimitedFields& fields, const TFieldNames& names,
                               std::span<const std::string> header) {
    TNamedFields named{fields, {}};
    // The order must match that of names, since both are indexed by k.
    std::int32_t* const numbers[] = {&named.Fields.TimeField, &named.Fields.ValueField,
                                     &named.Fields.ErrorField, &named.Fields.BandField};
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& wanted = names[k];
        // An empty name leaves the number already in fields.
        if (wanted.empty()) {
            continue;
        }
        std::int32_t found = 0;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (!SameName(header[i], wanted)) {
                continue;
            }
            const auto number = static_cast<std::int32_t>(i + 1);
            // The scan runs on after a match to catch a second one; 0 can mean "not found" because
            // numbers start at 1.
            if (found != 0) {
                named.Problem = FieldNamedTwice(wanted, found, number);
                return named;
            }
            found = number;
        }
        if (found == 0) {
            named.Problem = FieldNotInHeader(wanted, Listed(header));
            return named;
        }
        *numbers[k] = found;
    }
    return named;
}

} // namespace zeltrovan
