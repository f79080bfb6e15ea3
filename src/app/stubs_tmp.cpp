/*
 * Each of these three commands ignores its arguments and returns exit status 2.
 */
#include "app/commands.h"
namespace tavrin::app {
int runPlayCommand(Args) { return 2; }
int runQarCommand(Args) { return 2; }
int runScriptCommand(Args) { return 2; }
}
