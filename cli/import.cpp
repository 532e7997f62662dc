// tsr2 import maxsea FILE.wpt OUT.tr2: a MaxSea waypoint file as a new passage file.
#include "cli/Command.h"

#include "app/core/Folders.h"
#include "interchange/MaxSeaImport.h"
#include "passage/Encoding.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <iostream>

namespace {

// A date-time value (days since 1899-12-30) as "yyyy-MM-dd HH:mm:ss".
std::string DateTimeText(double value)
{
    const double days = std::floor(value);
    const QDateTime t(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)),
                      QTime(0, 0).addSecs(static_cast<int>(std::lround((value - days) * 86400.0)) % 86400));
    return t.toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

bool EndsWithTR2(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".TR2";
}

int RunImport(const std::vector<std::string>& args)
{
    using namespace tsr2;
    cli::ArgParser p("tsr2 import maxsea FILE OUT",
                     "Reads a MaxSea waypoint file (.wpt) as a new passage and saves it as a passage file.");
    p.Flag("json", "print the result as JSON");
    p.Positional("FORMAT", "maxsea");
    p.Positional("FILE", "MaxSea waypoint file");
    p.Positional("OUT", "passage file to write (.tr2)");
    p.Epilog("The passage gets the default vessel profile (the program folder's NoName.VP).\n"
             "Example: tsr2 import maxsea route.wpt route.tr2");
    if (!p.Parse(args)) return 0;

    std::string format = p.Arg("FORMAT");
    for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (format != "maxsea") throw cli::UsageError{"FORMAT must be maxsea"};
    const std::string& out = p.Arg("OUT");
    if (!EndsWithTR2(out)) throw cli::UsageError{msg::MustSaveAsTR2};

    StreamPrompts prompts(std::cerr);
    PassageWorkspace workspace(&prompts);
    workspace.SetProgramFolder(ProgramFolder());
    std::string notice;
    if (std::string err = ImportMaxSeaFile(workspace, p.Arg("FILE"), &notice); !err.empty())
        throw cli::CommandError{err};
    const PassageData& passage = *workspace.Active();
    std::string error;
    if (!WriteTR2File(out, passage, error)) throw cli::CommandError{error};

    const std::string name = Cp1252ToUtf8(passage.Description);
    const size_t points = passage.Waypoints.size();
    if (p.Has("json")) {
        std::cout << "{\"input\": " << cli::JsonString(p.Arg("FILE")) << ", \"output\": "
                  << cli::JsonString(out) << ", \"name\": " << cli::JsonString(name)
                  << ", \"created\": " << cli::JsonString(DateTimeText(passage.Created))
                  << ", \"points\": " << points << ", \"notice\": " << cli::JsonString(notice) << "}\n";
    } else {
        if (!notice.empty()) std::cerr << "Note: " << notice << "\n";
        std::cout << "Imported route \"" << name << "\" (created " << DateTimeText(passage.Created) << "), "
                  << points << (points == 1 ? " point" : " points") << ", into " << out << "\n";
    }
    return 0;
}

tsr2::cli::Registrar reg{"import", "read a MaxSea waypoint file into a new passage file", RunImport};

}  // namespace
