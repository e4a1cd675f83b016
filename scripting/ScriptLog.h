#pragma once
#include <string>
#include <string_view>

// The script log "CKVZ27_IFErrors.log": the parser, the interpreter and the
// operand handling append one line each, opening the file by its bare name (the
// process's current folder) and closing it again, so a line is on disk even if
// the module stops right after.
void LogScriptError(std::string_view line);

// Where the log goes: "CKVZ27_IFErrors.log" unless changed.
void SetScriptErrorLogPath(const std::string& path);

// Tests watch the log through an observer that sees every line (without the
// line end) before it is written; null removes it.
using ScriptErrorObserver = void (*)(const std::string& line, void* context);
void SetScriptErrorObserver(ScriptErrorObserver observer, void* context);
