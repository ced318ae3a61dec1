#pragma once

// Asking again for a refused Date or Time entry, with the system's own captions and prompts.

#include <string>
#include <string_view>

#include "core/host/Prompter.h"
#include "core/values/FieldType.h"

namespace qb {

inline constexpr std::string_view kInvalidDateCaption = "Invalid Date Entry";
inline constexpr std::string_view kInvalidTimeCaption = "Invalid Time Entry";
inline constexpr std::string_view kNumberTooLargeCaption = "Number too large for this field";
inline constexpr std::string_view kNumberReentryPrompt = "New Number:";

// The caption of the re-entry prompt for a refused entry of a field of `type` (N, D or T).
std::string_view reentryCaption(FieldType type);

// "New Date:  (in format mm-dd-yyyy)", or "... dd.mm.yyyy)" when `usDates` is false.
std::string dateReentryPrompt(bool usDates);

// "New Time:   (in format " followed by the last width + 1 characters of the hint of the Time
// format letter: A "hhhhh:mm:ss)", B "hhhhh:mm)", C "mmmmm:ss)", D "ddddd:hh)", E "ddddd:hh:mm)",
// F "ddddd:hh:mm:ss)" (the whole hint when it is shorter; format A's for another letter).
std::string timeReentryPrompt(char formatLetter, int width);

// Normalises `entry` as normaliseEntry does; while a Numeric, Date or Time entry is refused, asks for it
// again through `prompter` (the input pre-set to the refused entry, at most `width` characters).
// Returns false when the person cancels; `entry` then holds the last refused text.
// `databaseUsDates` is the Database's copy of the date setting (how dates are read),
// `settingsUsDates` the program setting (which form the prompt names).
bool normaliseWithReentry(Prompter& prompter, std::string& entry, FieldType type, std::string_view formatText,
                          std::string_view picture, int width, bool databaseUsDates, bool settingsUsDates);

}  // namespace qb
