// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Command.h"

#include "fileio/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tsr2::cli {

namespace {
// A function-local static is built on first call, so the map already exists when a static
// Registrar in another source file registers its command during static initialization; a
// namespace-scope map could still be unconstructed at that point.
std::map<std::string, CommandInfo>& Registry()
{
    static std::map<std::string, CommandInfo> commands;
    return commands;
}

// True only for a minus sign followed by a digit or a dot, such as "-61.5" or "-.5". Parse uses
// this so that negative numbers stay positionals, while "-x" and a lone "-" do not count as
// numbers.
bool LooksLikeNumber(const std::string& s)
{
    return s.size() > 1 && s[0] == '-' && (std::isdigit(static_cast<unsigned char>(s[1])) || s[1] == '.');
}
}  // namespace

void RegisterCommand(CommandInfo info)
{
    // A second registration under the same name replaces the first one.
    Registry()[info.name] = std::move(info);
}

const std::map<std::string, CommandInfo>& Commands()
{
    // The map is ordered by name, so the help listing and NearestCommand's tie-breaking both
    // follow alphabetical order.
    return Registry();
}

namespace {
// Levenshtein distance, letters compared without regard to case.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // A single row of the dynamic-programming table. Before the loop it holds the distances from
    // the empty prefix of `a` to each prefix of `b`, which are 0, 1, …, |b|.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` keeps the previous row's value at column j-1, because row[j-1] has already
        // been overwritten with this row's value when column j is computed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The smallest of deletion, insertion and substitution. For example, "raport" against
            // "report" costs one substitution, so the distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string NearestCommand(const std::string& word)
{
    // Near enough to be a slip of the fingers: two edits, or a third of a long word.
    const std::size_t limit = std::max<std::size_t>(2, word.size() / 3);
    // `bestDistance` starts one past the limit, so only names within the limit can win. Because
    // the comparison is strict, the alphabetically first name wins among equal distances. For
    // "raport" (6 letters) the limit is max(2, 2) = 2, and "report" at distance 1 is chosen.
    std::string best;
    std::size_t bestDistance = limit + 1;
    for (const auto& [name, info] : Commands()) {
        const std::size_t d = EditDistance(word, name);
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

std::string UnknownCommandMessage(const std::string& word)
{
    // Only the user's word is escaped; the suggestion is a registered command name.
    std::string text = "tsr2: unknown command \"" + ShownValue(word) + "\"";
    if (const std::string near = NearestCommand(word); !near.empty()) text += "; did you mean \"" + near + "\"?";
    text += " (see 'tsr2 --help')";
    return text;
}

int RunCommandLine(int argc, char** argv)
{
    // With no arguments at all, the command line falls through to the help text.
    const std::string name = argc > 1 ? argv[1] : "--help";
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << "Usage: tsr2 [PASSAGE.tr2]          open the main window\n"
                     "       tsr2 COMMAND [ARGS] [--help] run a command without the window\n\n"
                     "Commands:\n";
        for (const auto& [n, c] : Commands()) {
            // Names shorter than 12 characters are padded so the summaries start in one column; a
            // longer name gets a single blank instead.
            std::cout << "  " << n << std::string(n.size() < 12 ? 12 - n.size() : 1, ' ') << c.summary << "\n";
        }
        std::cout << "\nRun 'tsr2 COMMAND --help' for a command's arguments.\n";
        return 0;
    }
    // When TSR2_VERSION is not defined, this branch prints nothing but still exits with 0.
    if (name == "--version") {
#ifdef TSR2_VERSION
        std::cout << "Tessaroute 2 version " << TSR2_VERSION << "\n";
#endif
        return 0;
    }
    const auto it = Commands().find(name);
    if (it == Commands().end()) {
        std::cerr << UnknownCommandMessage(name) << "\n";
        // Exit code 2 for an unknown command, the same as for a usage error.
        return 2;
    }
    // argc is at least 2 here, since a missing argv[1] became "--help" and returned above, so argv
    // + 2 never passes argv + argc.
    std::vector<std::string> args(argv + 2, argv + argc);
    // UsageError ends with 2 and a pointer to the command's help; CommandError and std::exception
    // end with 1. Every message passes through ShownMessage. Any other thrown type is not caught
    // here.
    try {
        return it->second.run(args);
    } catch (const UsageError& e) {
        std::cerr << "tsr2 " << name << ": " << ShownMessage(e.message) << "\n(see 'tsr2 " << name << " --help')\n";
        return 2;
    } catch (const CommandError& e) {
        std::cerr << "tsr2 " << name << ": " << ShownMessage(e.message) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tsr2 " << name << ": " << ShownMessage(e.what()) << "\n";
        return 1;
    }
}

ArgParser::ArgParser(std::string usage, std::string description)
    : usage_(std::move(usage)), description_(std::move(description))
{
}

ArgParser& ArgParser::Flag(const std::string& name, const std::string& help)
{
    // A flag takes no value and has no default. FindOpt returns the first declaration with a given
    // name, so a later duplicate is never found.
    opts_.push_back({name, "", help, false, std::nullopt});
    return *this;
}

ArgParser& ArgParser::Option(const std::string& name, const std::string& valueName, const std::string& help,
                             std::optional<std::string> defaultValue)
{
    opts_.push_back({name, valueName, help, true, std::move(defaultValue)});
    return *this;
}

ArgParser& ArgParser::Positional(const std::string& name, const std::string& help, bool optional, bool variadic)
{
    // Positionals are matched to tokens in the order they are declared here.
    pos_.push_back({name, help, optional, variadic});
    return *this;
}

ArgParser& ArgParser::Epilog(const std::string& text)
{
    epilog_ = text;
    return *this;
}

const ArgParser::Opt* ArgParser::FindOpt(const std::string& name) const
{
    for (const auto& o : opts_)
        if (o.name == name) return &o;
    return nullptr;
}

// Works in two passes: the first sorts the tokens into options, flags and bare positionals; the
// second hands the positionals to the declared slots in order.
bool ArgParser::Parse(const std::vector<std::string>& args)
{
    std::vector<std::string> positionals;
    bool onlyPositionals = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--", every token is a positional, even "--help" or "-x".
        if (!onlyPositionals && a == "--") {
            onlyPositionals = true;
            continue;
        }
        // --help wins as soon as it is seen; tokens after it are never checked, and Parse returns
        // false.
        if (!onlyPositionals && (a == "--help" || a == "-h")) {
            PrintHelp(std::cout);
            return false;
        }
        if (!onlyPositionals && a.size() > 2 && a.rfind("--", 0) == 0) {
            std::string key = a.substr(2), value;
            bool inlineValue = false;
            // The split is at the first '=', so "--out=a=b" gives key "out" and value "a=b".
            if (auto eq = key.find('='); eq != std::string::npos) {
                value = key.substr(eq + 1);
                key = key.substr(0, eq);
                inlineValue = true;
            }
            const Opt* o = FindOpt(key);
            if (!o) throw UsageError{"unknown option '--" + ShownValue(key) + "'"};
            if (o->takesValue) {
                if (!inlineValue) {
                    // The next token is taken as the value whatever it looks like. This is how
                    // "--offset -3" works, but "--name --json" would take "--json" as the name.
                    if (i + 1 >= args.size()) throw UsageError{"option '--" + key + "' needs a value"};
                    value = args[++i];
                }
                // An empty file name would quietly mean the default file (the user's own settings).
                if (value.empty() && o->valueName.rfind("FILE", 0) == 0)
                    throw UsageError{"option '--" + key + "' needs a file name"};
                // `values_` keeps the last value given, while `allValues_` keeps every value in
                // order for GetAll.
                values_[key] = value;
                allValues_[key].push_back(value);
            } else {
                if (inlineValue) throw UsageError{"option '--" + key + "' takes no value"};
                // A repeated flag simply stays set.
                flags_[key] = true;
            }
            continue;
        }
        // A single-dash token that is not a number is rejected. A lone "-" has size 1, so it
        // passes through as a positional.
        if (!onlyPositionals && a.size() > 1 && a[0] == '-' && !LooksLikeNumber(a))
            throw UsageError{"unknown option '" + ShownValue(a) + "'"};
        positionals.push_back(a);
    }

    size_t next = 0;
    for (const auto& p : pos_) {
        if (p.variadic) {
            // A variadic slot takes every positional still left; std::min keeps the start iterator
            // within the vector.
            std::vector<std::string> rest(positionals.begin() + std::min(next, positionals.size()), positionals.end());
            if (rest.empty() && !p.optional) throw UsageError{"missing " + p.name};
            // Moving `next` to the end means any positional declared after a variadic gets
            // nothing: optional ones are skipped and required ones throw "missing".
            next = positionals.size();
            posValues_[p.name] = std::move(rest);
            continue;
        }
        if (next >= positionals.size()) {
            if (p.optional) continue;
            throw UsageError{"missing " + p.name};
        }
        // A single positional is stored as a one-element vector, so Arg and Args read both kinds
        // alike.
        posValues_[p.name] = {positionals[next++]};
    }
    // Leftover tokens are an error. For slots A and optional B, "x" gives A=x with B absent, while
    // "x y z" fails on 'z'.
    if (next < positionals.size()) throw UsageError{"unexpected argument '" + ShownValue(positionals[next]) + "'"};
    return true;
}

bool ArgParser::Has(const std::string& name) const
{
    // Only flags and options actually given on the command line count; a declared default does not
    // make Has true.
    return flags_.count(name) > 0 || values_.count(name) > 0;
}

std::optional<std::string> ArgParser::GetOptional(const std::string& option) const
{
    if (auto it = values_.find(option); it != values_.end()) return it->second;
    // A declared default is used only when the option was not given.
    if (const Opt* o = FindOpt(option); o && o->def) return o->def;
    return std::nullopt;
}

std::vector<std::string> ArgParser::GetAll(const std::string& option) const
{
    // Defaults are not included; the result is empty unless the option appeared on the command
    // line.
    if (auto it = allValues_.find(option); it != allValues_.end()) return it->second;
    return {};
}

std::string ArgParser::Get(const std::string& option) const
{
    // An option that is absent and has no default yields "", which the typed getters then reject
    // as not a number.
    return GetOptional(option).value_or("");
}

const std::string& ArgParser::Arg(const std::string& positional) const
{
    // A static empty string lets a reference be returned even when the positional is absent.
    static const std::string empty;
    auto it = posValues_.find(positional);
    // For a variadic positional this is the first of its values.
    return it == posValues_.end() || it->second.empty() ? empty : it->second.front();
}

const std::vector<std::string>& ArgParser::Args(const std::string& positional) const
{
    static const std::vector<std::string> none;
    auto it = posValues_.find(positional);
    return it == posValues_.end() ? none : it->second;
}

bool ArgParser::HasArg(const std::string& positional) const
{
    auto it = posValues_.find(positional);
    return it != posValues_.end() && !it->second.empty();
}

int ArgParser::GetInt(const std::string& option, int min, int max) const
{
    const std::string text = Get(option);
    // The range check is done on the long before narrowing, so the cast below always fits in int.
    // For example, "--jobs 0" with min 1 and max 8 throws "must be a whole number from 1 to 8, not
    // '0'".
    auto v = ParseInteger(text);
    if (!v || *v < min || *v > max)
        throw UsageError{"--" + option + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + ShownValue(text) + "'"};
    return static_cast<int>(*v);
}

double ArgParser::GetDouble(const std::string& option) const
{
    const std::string text = Get(option);
    auto v = ParseNumber(text);
    if (!v) throw UsageError{"--" + option + " must be a number, not '" + ShownValue(text) + "'"};
    return *v;
}

double ArgParser::GetRanged(const std::string& option, const ValueRange& range) const
{
    std::string problem;
    // ParseRangedNumber writes the reason for a failure into `problem`, and the option's name is
    // put in front of it.
    const auto v = ParseRangedNumber(range, Get(option), problem);
    if (!v) throw UsageError{"--" + option + ": " + problem + "."};
    return *v;
}

void ArgParser::PrintHelp(std::ostream& out) const
{
    out << "Usage: " << usage_ << "\n\n" << description_ << "\n";
    if (!pos_.empty()) {
        out << "\nArguments:\n";
        for (const auto& p : pos_) {
            std::string left = "  " + p.name;
            // Argument names and option names share the help column 26; anything wider gets one
            // blank.
            out << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << p.help << "\n";
        }
    }
    out << "\nOptions:\n";
    for (const auto& o : opts_) {
        std::string left = "  --" + o.name + (o.takesValue ? " " + o.valueName : "");
        out << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << o.help;
        // An empty default is not shown in the help.
        if (o.def && !o.def->empty()) out << " (default " << *o.def << ")";
        out << "\n";
    }
    // --help is always listed last, after the declared options.
    out << "  --help                  show this help\n";
    if (!epilog_.empty()) out << "\n" << epilog_ << "\n";
}

std::optional<double> ParseNumber(const std::string& text)
{
    // Empty text and leading white space are refused, because strtod would otherwise skip the
    // blanks and accept " 5".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    // errno is cleared first because strtod sets it only on failure.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The number must use up the whole text, so "12x" fails. ERANGE catches overflow, and isfinite
    // rejects the "inf" and "nan" that strtod accepts.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> ParseInteger(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // Base 10 only, with the whole text consumed; out-of-range values set ERANGE.
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return v;
}

std::string Fixed(double value, int decimals)
{
    char buf[64];
    // Adding 0.0 turns -0.0 into +0.0 before it is printed.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value + 0.0);
    std::string s = buf;
    // A small negative value such as -0.004 with 2 decimals still prints as "-0.00"; the minus is
    // dropped when no nonzero digit remains.
    if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string DurationText(double days)
{
    // Written as !(days >= 0) so that NaN is caught together with negative values.
    if (!(days >= 0)) return "-";
    if (days > 1e9) return Fixed(days, 0) + "d";  // a delay from a damaged file: no hours in a long
    char buf[32];
    // Under a day the hours and minutes both come from the one rounded count of minutes.
    const long minutes = std::lround(days * 1440);
    // For example, 0.2736 days is 393.98 minutes, rounded to 394, giving "6h 34m". A value
    // rounding to 1440 minutes or more moves to the day form, so 0.9999 days becomes "1d 00h"
    // rather than "24h 00m".
    if (minutes < 1440) {
        std::snprintf(buf, sizeof buf, "%ldh %02ldm", minutes / 60, minutes % 60);
        return buf;
    }
    // For example, 12.17 days is 292.08 hours, rounded to 292, giving "12d 04h".
    const long hours = std::lround(days * 24);
    std::snprintf(buf, sizeof buf, "%ldd %02ldh", hours / 24, hours % 24);
    return buf;
}

std::size_t ShownWidth(const std::string& text)
{
    std::size_t shown = 0;
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) counts as one character;
    // double-width characters still count as one.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++shown;
    return shown;
}

std::string Pad(const std::string& text, std::size_t width, bool right)
{
    const std::size_t shown = ShownWidth(text);
    // Text already at or beyond `width` is returned unchanged, not cut.
    const std::string fill(shown < width ? width - shown : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    char buf[8];
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // The sequence length is read from the lead byte; the sequence is kept only if all of its
        // bytes are present and form valid UTF-8.
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (i + len <= text.size() && tsr2::IsValidUtf8(std::string_view(text).substr(i, len))) {
            // C1 controls escaped like the C0 ones, so that no output acts on a terminal.
            if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
                out += buf;
            } else {
                out.append(text, i, len);
            }
            i += len;
            continue;
        }
        // A byte that is not UTF-8 (a file name in another encoding): written as a lone
        // low surrogate U+DC80..U+DCFF, which readers such as Python's can map back to it.
        std::snprintf(buf, sizeof buf, "\\udc%02x", c);
        out += buf;
        ++i;
    }
    return out + "\"";
}

namespace {
// Bytes of the first `chars` characters of well-formed UTF-8 text (escaped text is).
std::size_t PrefixBytes(std::string_view text, std::size_t chars)
{
    std::size_t i = 0;
    // Each step moves past one lead byte and its continuation bytes. The result is the byte offset
    // where character number `chars` begins, or the text's size if it is shorter.
    for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}
std::size_t CharacterCount(std::string_view text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

std::string ShownValue(std::string_view text, std::size_t maxChars)
{
    // Character by character, so that a huge value is never escaped whole to be cut.
    std::string out;
    std::size_t shown = 0, i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte. A continuation byte, a truncated sequence or an
        // invalid one is taken as a single byte.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + len > text.size() || !tsr2::IsValidUtf8(text.substr(i, len))) len = 1;
        const std::string piece = tsr2::EscapeControlCharacters(text.substr(i, len));
        // Characters are counted after escaping, so an escape uses up its full printed length of
        // the limit.
        const std::size_t chars = CharacterCount(piece);
        // The loop stops before a piece that would pass the limit, so an escape is never split.
        if (shown + chars > maxChars) break;
        out += piece;
        shown += chars;
        i += len;
    }
    const std::size_t left = text.size() - i;
    // The remainder is counted in bytes of the raw input. For example, 300 ASCII letters with the
    // default limit of 256 keep 256 letters and add "... (44 more bytes)".
    if (left > 0) out += "... (" + std::to_string(left) + (left == 1 ? " more byte)" : " more bytes)");
    return out;
}

std::string ShownMessage(std::string_view message)
{
    constexpr std::size_t kMaxMessage = 4000, kTailChars = 40;
    // The flag keeps the line breaks as they are, so the split below on blanks and newlines still
    // sees them.
    const std::string escaped = tsr2::EscapeControlCharacters(message, true);
    // Runs without a blank longer than a value may be (a file name, a cell read whole):
    // their start and end, where they stand, so that what follows them still reads.
    std::string out;
    for (std::size_t i = 0; i < escaped.size();) {
        const std::size_t end = std::min(escaped.find_first_of(" \n", i), escaped.size());
        const std::string_view run = std::string_view(escaped).substr(i, end - i);
        if (CharacterCount(run) <= kShownValueChars) {
            out += run;
        } else {
            // For a long run, the first 216 characters (256 − 40) are kept, then the walk back
            // keeps the last 40. The backward walk stops at `head`, so the two parts never
            // overlap.
            const std::size_t head = PrefixBytes(run, kShownValueChars - kTailChars);
            std::size_t tail = run.size();
            for (std::size_t n = 0; n < kTailChars; ++n) {
                --tail;
                while (tail > head && (static_cast<unsigned char>(run[tail]) & 0xC0) == 0x80) --tail;
            }
            out += std::string(run.substr(0, head)) + "... (" + std::to_string(tail - head) + " bytes left out) ..." +
                   std::string(run.substr(tail));
        }
        // The blank or newline that ended the run is copied as it was.
        if (end < escaped.size()) out += escaped[end];
        i = end + 1;
    }
    // A value of many short words: the start and the end of the message.
    if (CharacterCount(out) > kMaxMessage) {
        // The first 2,000 and last 1,000 characters are kept. The middle, counted in bytes, is
        // replaced by the marker.
        const std::size_t head = PrefixBytes(out, kMaxMessage / 2);
        std::size_t tail = out.size();
        for (std::size_t n = 0; tail > head && n < kMaxMessage / 4; ++n) {
            --tail;
            while (tail > head && (static_cast<unsigned char>(out[tail]) & 0xC0) == 0x80) --tail;
        }
        out = out.substr(0, head) + " [... " + std::to_string(tail - head) + " bytes left out ...] " + out.substr(tail);
    }
    return out;
}

std::string JsonNumber(double value, int decimals)
{
    // JSON has no NaN or infinity, so these are written as null.
    if (!std::isfinite(value)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Trailing zeros are trimmed only after a decimal point, so "100" printed with 0 decimals
    // keeps its zeros. For example, 2.500000 becomes "2.5" and 3.000000 becomes "3".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A negative value that rounds to zero, such as "-0.000000", trims to "-0" and is written as
    // "0".
    if (s == "-0") s = "0";
    return s;
}

}  // namespace tsr2::cli
