// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Headless subcommands of tsr2: registry and a small argument parser shared by all of them.
#pragma once

#include "passage/ValueRanges.h"

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2::cli {

// Thrown for bad command-line input; main() prints the message and exits with 2.
struct UsageError {
    std::string message;
};

// Thrown for a failure while carrying out a command; main() prints it and exits with 1.
struct CommandError {
    std::string message;
};

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
    std::string name;
    std::string summary;  // one line for `tsr2 --help`
    CommandFn run;        // receives the arguments after the command name
};

// Commands register themselves from their own source files with a static Registrar.
void RegisterCommand(CommandInfo info);
const std::map<std::string, CommandInfo>& Commands();

struct Registrar {
    Registrar(std::string name, std::string summary, CommandFn run)
    {
        RegisterCommand({std::move(name), std::move(summary), std::move(run)});
    }
};

// Runs `argv[1]` as a command; returns the exit code.
int RunCommandLine(int argc, char** argv);

// The registered command nearest to a mistyped `word` by edit distance (case
// ignored), "" when none is near enough to be meant.
std::string NearestCommand(const std::string& word);
// One line for a word that is no command: `tsr2: unknown command "raport"; did you
// mean "report"? (see 'tsr2 --help')`.
std::string UnknownCommandMessage(const std::string& word);

// A declarative option parser:
//   ArgParser p("tsr2 course LAT1 LON1 LAT2 LON2", "Great-circle and rhumb course and distance.");
//   p.Flag("json", "print JSON");
//   p.Option("accuracy", "LEVEL", "low, medium or high", "medium");
//   p.Positional("LAT1", "start latitude");
//   if (!p.Parse(args)) return 0;        // --help was printed
// Tokens that look like numbers ("-61.5") are positionals, never options.
class ArgParser {
public:
    ArgParser(std::string usage, std::string description);

    ArgParser& Flag(const std::string& name, const std::string& help);
    ArgParser& Option(const std::string& name, const std::string& valueName, const std::string& help,
                      std::optional<std::string> defaultValue = std::nullopt);
    // A positional argument; `variadic` takes every remaining positional (at least one unless optional).
    ArgParser& Positional(const std::string& name, const std::string& help, bool optional = false,
                          bool variadic = false);
    // Free text appended to --help (examples, notes).
    ArgParser& Epilog(const std::string& text);

    // Returns false when --help was asked for (and printed); throws UsageError on bad input.
    bool Parse(const std::vector<std::string>& args);

    bool Has(const std::string& flagOrOption) const;
    std::string Get(const std::string& option) const;  // option value or its default; "" when absent
    std::optional<std::string> GetOptional(const std::string& option) const;
    // Every value an option was given, in order (for an option that may be repeated).
    std::vector<std::string> GetAll(const std::string& option) const;
    const std::string& Arg(const std::string& positional) const;
    const std::vector<std::string>& Args(const std::string& variadicPositional) const;
    bool HasArg(const std::string& positional) const;

    // Typed getters: throw UsageError naming the option when the text is not a number in range.
    int GetInt(const std::string& option, int min, int max) const;
    double GetDouble(const std::string& option) const;
    // A number within `range`; the message names the option and gives the range.
    double GetRanged(const std::string& option, const ValueRange& range) const;

    void PrintHelp(std::ostream& out) const;

private:
    struct Opt {
        std::string name, valueName, help;
        bool takesValue = false;
        std::optional<std::string> def;
    };
    struct Pos {
        std::string name, help;
        bool optional = false, variadic = false;
    };
    std::string usage_, description_, epilog_;
    std::vector<Opt> opts_;
    std::vector<Pos> pos_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> allValues_;
    std::map<std::string, bool> flags_;
    std::map<std::string, std::vector<std::string>> posValues_;
    const Opt* FindOpt(const std::string& name) const;
};

// Parses a whole decimal number; nullopt for anything else ("12x", "", "nan").
std::optional<double> ParseNumber(const std::string& text);
std::optional<long> ParseInteger(const std::string& text);

// Text helpers for aligned, readable output.
// A number with `decimals` places, never "-0.0".
std::string Fixed(double value, int decimals);
// Characters as seen on a terminal (UTF-8 sequences count once).
std::size_t ShownWidth(const std::string& text);
// Pads `text` with blanks to `width` shown characters, on the left when `right`.
std::string Pad(const std::string& text, std::size_t width, bool right = false);
// A number of days as "12d 04h" (a day or more, to the hour) or "6h 34m" (to the
// minute); "-" for a negative or unknown value.
std::string DurationText(double days);

// An outside value (an argument, a file name, text read from a file) as a terminal may
// show it: every control character as an escape ("\x1b"; EscapeControlCharacters) so
// that nothing in it acts on the terminal, and at most `maxChars` characters, the rest
// given as "... (1234 more bytes)". Every command echoes such values through this;
// JSON output uses JsonString, which escapes without shortening.
inline constexpr std::size_t kShownValueChars = 256;
std::string ShownValue(std::string_view text, std::size_t maxChars = kShownValueChars);
// A whole message that may carry outside values (the core's errors name files, cells
// and dates read from files): control characters escaped with its line breaks kept,
// every run of more than kShownValueChars characters without a blank cut to its start
// and end, and a message of more than 4,000 characters cut in the middle.
// The error and warning lines of every command go through this.
std::string ShownMessage(std::string_view message);

// JSON text helpers for commands that print data without pulling in a library.
std::string JsonString(const std::string& text);
std::string JsonNumber(double value, int decimals = 6);

}  // namespace tsr2::cli
