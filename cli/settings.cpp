// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 settings show | get NAME | set NAME VALUE | delete NAME: the settings store.
#include "settings/SettingRanges.h"
#include "settings/Settings.h"
#include "cli/Command.h"
#include "fileio/Encoding.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <set>
#include <sstream>

namespace tsr2::cli {

namespace {

// Upper-cases ASCII letters for comparisons that ignore case. The cast to unsigned char keeps
// bytes above 127 valid input for toupper.
std::string UpperName(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* TypeName(SettingType t)
{
    switch (t) {
    case SettingType::Boolean: return "Boolean";
    case SettingType::Integer: return "Integer";
    default: return "String";
    }
}

// True for any name containing "COLOR" in any case, such as "BoatColor". A name that is exactly
// "Color" is too short to count.
bool IsColorName(const std::string& name)
{
    const std::string u = UpperName(name);
    return u.size() > 5 && (u.find("COLOR") != std::string::npos);
}

// Appends the colour's channels as " (r,g,b)" after the stored integer.
std::string ColorText(int c)
{
    return " (" + std::to_string(ColorRed(c)) + "," + std::to_string(ColorGreen(c)) + "," +
           std::to_string(ColorBlue(c)) + ")";
}

// Effective value of a name: stored, else the known default. nullopt when neither.
struct Value {
    // name is the known spelling when the setting is known, otherwise the spelling that was asked
    // for; text is the effective value.
    std::string name, text;
    // True only when the value came from the settings file rather than from the default.
    bool stored = false;
    // Null for a name the program does not know.
    const SettingInfo* info = nullptr;
};

// Reads the store by the name as given, not by its known spelling. The store is read only when
// something is stored at all. A stored value wins over the default. An unknown name with nothing
// stored gives nullopt, which callers treat as "no such setting".
std::optional<Value> Lookup(const std::string& name, const std::vector<std::pair<std::string, std::string>>& stored)
{
    Value v;
    v.info = FindKnownSetting(name);
    v.name = v.info ? v.info->name : name;
    // Of several spellings in a hand-edited file, the one every reader takes.
    if (!stored.empty()) {
        if (auto t = ReadSettingString(name)) {
            v.text = *t;
            v.stored = true;
            return v;
        }
    }
    // Unknown and not stored: there is no default to fall back on.
    if (!v.info) return std::nullopt;
    v.text = v.info->defaultText;
    return v;
}

void AddOptions(ArgParser& p)
{
    // Every action takes the same --config option.
    p.Option("config", "FILE", "use this settings file instead of the user's (also TSR2_CONFIG)");
}

// Must run after Parse and before any read or write, because it points the settings store at the
// chosen file.
void UseConfig(const ArgParser& p)
{
    if (auto f = p.GetOptional("config")) SetSettingsFile(*f);
}

int Show(const std::vector<std::string>& args)
{
    ArgParser p("tsr2 settings show [--json] [--config FILE]",
                "Lists every setting the program reads, with its value (stored, or the default) and the\n"
                "settings file in use; then any other stored values.");
    p.Flag("json", "print JSON");
    AddOptions(p);
    if (!p.Parse(args)) return 0;
    UseConfig(p);
    // One snapshot of the stored pairs serves every Lookup below.
    const auto stored = StoredSettings();
    std::set<std::string> shown;
    std::vector<Value> values;
    // Known settings come first, in KnownSettings order. shown records their upper-cased names so
    // that a stored entry with the same name, in any case, is not listed a second time.
    for (const auto& info : KnownSettings()) {
        auto v = Lookup(info.name, stored);
        shown.insert(UpperName(info.name));
        values.push_back(*v);
    }
    // Then the stored names the program does not know. When insert reports an existing name, the
    // entry is skipped, for example "gcresolution" after GCResolution, or a second spelling of the
    // same stored name.
    for (const auto& [k, t] : stored) {
        if (!shown.insert(UpperName(k)).second) continue;
        values.push_back(*Lookup(k, stored));
    }
    if (p.Has("json")) {
        std::ostringstream o;
        o << "{\n  \"file\": " << JsonString(SettingsFile()) << ",\n  \"values\": [";
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto& v = values[i];
            o << (i ? "," : "") << "\n    {\"name\": " << JsonString(v.name)
              << ", \"type\": " << JsonString(v.info ? TypeName(v.info->type) : "")
              << ", \"value\": " << JsonString(v.text) << ", \"stored\": " << (v.stored ? "true" : "false") << "}";
        }
        o << "\n  ]\n}\n";
        std::cout << o.str();
        return 0;
    }
    std::cout << "Settings file: " << ShownValue(SettingsFile()) << "\n\n";
    for (const auto& v : values) {
        std::string line = ShownValue(v.name);
        // Pads the name out to column 26; a name of 26 or more characters still gets one blank.
        line += std::string(line.size() < 26 ? 26 - line.size() : 1, ' ');
        line += ShownValue(v.text);
        // A colour value is decoded only when its text parses as an integer.
        if (IsColorName(v.name) && !v.text.empty())
            if (auto n = ParseInteger(v.text)) line += ColorText(static_cast<int>(*n));
        if (!v.stored) line += "   (default)";
        if (!v.info) line += "   (not read at start-up)";
        std::cout << line << "\n";
    }
    return 0;
}

int Get(const std::vector<std::string>& args)
{
    ArgParser p("tsr2 settings get NAME [--config FILE]",
                "Prints one setting's value (the stored one, else its default). Names ignore case.");
    AddOptions(p);
    p.Positional("NAME", "the value's name, e.g. GCResolution or \"Default Profile\"");
    if (!p.Parse(args)) return 0;
    UseConfig(p);
    // A name that is neither known nor stored is a CommandError, not a usage error.
    const auto v = Lookup(p.Arg("NAME"), StoredSettings());
    if (!v) throw CommandError{"no setting named '" + p.Arg("NAME") + "'"};
    // The value whole (a script reads it), but nothing in it acts on the terminal.
    std::cout << EscapeControlCharacters(v->text) << "\n";
    return 0;
}

int Set(const std::vector<std::string>& args)
{
    ArgParser p("tsr2 settings set NAME VALUE [--config FILE]",
                "Stores one value. Booleans take 1/0, true/false, yes/no; integers a whole number;\n"
                "colours also R,G,B. A value outside what the setting allows (Month 1 to 12, a unit\n"
                "code, ...) is refused. Values the program does not know are stored as given.");
    AddOptions(p);
    p.Positional("NAME", "the value's name (any case; an existing name keeps its spelling)");
    p.Positional("VALUE", "the new value");
    if (!p.Parse(args)) return 0;
    UseConfig(p);
    const std::string name = p.Arg("NAME");
    const std::string text = p.Arg("VALUE");
    const SettingInfo* info = FindKnownSetting(name);
    // Known names are written under their own spelling, so "gcresolution" updates GCResolution;
    // unknown names keep the spelling that was typed.
    const std::string stored = info ? info->name : name;
    bool ok;
    if (info && info->type == SettingType::Boolean) {
        // The comparison ignores case, so "Yes" and "on" are both accepted.
        std::string t = UpperName(text);
        if (t == "1" || t == "TRUE" || t == "YES" || t == "ON") ok = WriteBool(stored, true);
        else if (t == "0" || t == "FALSE" || t == "NO" || t == "OFF") ok = WriteBool(stored, false);
        else throw UsageError{name + " is a Boolean: give 1 or 0"};
    } else if (info && info->type == SettingType::Integer) {
        // A colour can also be given as R,G,B: each channel from 0 to 255, exactly two commas and
        // nothing after the last number. For example, "255,0,0" becomes RGBColor(255,0,0).
        auto n = ParseInteger(text);
        if (!n && IsColorName(name)) {
            int r, g, b;
            char c1, c2;
            std::istringstream in(text);
            if (in >> r >> c1 >> g >> c2 >> b && c1 == ',' && c2 == ',' && in.peek() == EOF && r >= 0 && r <= 255 &&
                g >= 0 && g <= 255 && b >= 0 && b <= 255)
                n = RGBColor(r, g, b);
        }
        // The number must fit a 32-bit int before the cast below.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) throw UsageError{name + " is an Integer: give a whole number"};
        // An empty problem text means the value is within the setting's range; otherwise the text
        // becomes the usage message.
        if (std::string problem = SettingValueProblem(stored, *n); !problem.empty()) throw UsageError{problem + "."};
        ok = WriteInteger(stored, static_cast<int>(*n));
    } else {
        // String settings and unknown names are stored as given, with no checks.
        ok = WriteString(stored, text);
    }
    // A failed write reports the store's own last error.
    if (!ok) throw CommandError{LastSettingsError()};
    return 0;
}

int Delete(const std::vector<std::string>& args)
{
    ArgParser p("tsr2 settings delete NAME [--config FILE]", "Removes a stored value, so its default applies.");
    AddOptions(p);
    p.Positional("NAME", "the value's name");
    if (!p.Parse(args)) return 0;
    UseConfig(p);
    // A failed delete likewise reports the store's last error.
    if (!DeleteSetting(p.Arg("NAME"))) throw CommandError{LastSettingsError()};
    return 0;
}

int RunSettings(const std::vector<std::string>& args)
{
    // The first word selects the action, and the remaining words are handed to it.
    const std::string action = args.empty() ? "" : args.front();
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (action == "show") return Show(rest);
    if (action == "get") return Get(rest);
    if (action == "set") return Set(rest);
    if (action == "delete") return Delete(rest);
    // Usage is printed for --help, -h and for no action at all. Only the empty case then fails,
    // with a UsageError.
    if (action == "--help" || action == "-h" || action.empty()) {
        std::cout << "Usage: tsr2 settings show [--json] | get NAME | set NAME VALUE | delete NAME  [--config FILE]\n\n"
                     "The program's settings. The file is --config FILE, else $TSR2_CONFIG, else\n"
                     "~/.config/Kelpforge/TSR.ini.\n";
        if (action.empty()) throw UsageError{"missing action (show, get, set or delete)"};
        return 0;
    }
    throw UsageError{"unknown action '" + action + "' (show, get, set or delete)"};
}

// Registers the command under the name "settings" when the program starts.
Registrar reg{"settings", "show, read or change the program's settings", RunSettings};

}  // namespace

}  // namespace tsr2::cli
