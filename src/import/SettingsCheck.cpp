/*
 * Turns the position boxes into numbers one pair at a time, the time field before the function
 * field. CheckField answers true, false after a complaint it has already shown, or nullopt for
 * text that does not convert, which its caller turns into one format message.
 */
#include "import/SettingsCheck.h"

#include "import/ImportMessages.h"
#include "numtext/NumberText.h"

#include <optional>
#include <string>

namespace zeltrovan {

namespace {

// One field's pair of boxes; nullopt when a box does not convert.
std::optional<bool> CheckField(std::int32_t& from, std::int32_t& to, const std::string& fromBox,
                               const std::string& toBox, TMessageSink& messages) {
    bool passed = true;
    const auto first = ParseWholeNumber(fromBox);
    if (!first) {
        return std::nullopt;
    }
    from = first.Value;
    if (from < 1) {
        messages.ShowMessage(std::string(PositionMustBePositive));
        passed = false;
    }
    // The end-of-line word leaves the stored end position as it was and skips the order check.
    if (IsEndOfLineWord(toBox)) {
        return passed;
    }
    const auto last = ParseWholeNumber(toBox);
    if (!last) {
        return std::nullopt;
    }
    to = last.Value;
    if (to < 1) {
        messages.ShowMessage(std::string(PositionMustBePositive));
        passed = false;
    }
    // Equal positions fail too, and one pair can bring two messages: 5 and 0 fails both the range
    // check and this one.
    if (from >= to) {
        messages.ShowMessage(std::string(StartMustPrecedeEnd));
        passed = false;
    }
    return passed;
}

} // namespace

bool CheckPositionSettings(TWorkState& state, const TImportBoxes& boxes, TMessageSink& messages) {
    const auto time = CheckField(state.TimeFrom, state.TimeTo, boxes.Edit3, boxes.Edit4, messages);
    // When a time box does not convert, the function boxes are not looked at and their stored
    // positions stay; a time pair that merely fails a check still lets them be checked.
    const auto function =
        time ? CheckField(state.FuncFrom, state.FuncTo, boxes.Edit5, boxes.Edit6, messages) : std::nullopt;
    if (!time || !function) {
        messages.ShowMessage(std::string(PositionFormatWrong));
        return false;
    }
    return *time && *function;
}

} // namespace zeltrovan
