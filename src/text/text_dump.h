#pragma once
// The text's sections of the state dump: the page, the choice shown, the message log, the confirmation
// band, the backlog page, the quick buttons and the town map's day table.
#include "base/json_writer.h"
#include "script/variables.h"
#include "text/backlog_page.h"
#include "text/choices.h"
#include "text/confirm_band.h"
#include "text/day_table.h"
#include "text/message_log.h"
#include "text/quick_buttons.h"
#include "text/text_state.h"

namespace tavrin::text {

void dumpTextPage(base::JsonWriter& json, const TextState& t);                  // "text"
void dumpChoice(base::JsonWriter& json, const ChoiceState& c);                  // "choice"
void dumpLog(base::JsonWriter& json, const MessageLog& log);                    // "backlog"
void dumpConfirmBand(base::JsonWriter& json, const ConfirmBand& band);          // "confirm"
void dumpBacklogPage(base::JsonWriter& json, const BacklogPage& page, const MessageLog& log);  // "backlogPage"
void dumpQuickButtons(base::JsonWriter& json, const script::VariableTable& vars, const QuickButtons& buttons);
void dumpDayTable(base::JsonWriter& json, const DayTable& table);               // "dayTable"

}  // namespace tavrin::text
