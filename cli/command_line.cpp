/*
 * Reads a program's command line through QCommandLineParser and turns it into either an exit code
 * or options the caller can query. Options must be declared before parsing, because the parser
 * judges the line against them and Complaint searches the same names to word an error. Parse
 * answers help and version first and only then reports a failed parse. Arguments enter as Latin-1
 * and leave through Bytes, so that they survive unchanged.
 */
#include "command_line.h"

#include <cstdio>
#include <cstring>

namespace quenby {

namespace {

const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");

// Undoes the fromLatin1 in ParseArguments: byte 0xE9 became U+00E9 there and becomes 0xE9 again
// here, whatever the locale.
std::string Bytes(const QString& argument)
{
    return argument.toLatin1().toStdString();
}

} // namespace

CommandLine::CommandLine(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage))
{
    // Long names only, as the programs have always taken them: -h and -? are no options.
    AddFlag(HelpOption, QStringLiteral("Prints the usage and ends."));
    AddFlag(VersionOption, QStringLiteral("Prints the version and ends."));
}

void CommandLine::AddFlag(const QString& name, const QString& description)
{
    parser_.addOption(QCommandLineOption(name, description));
    // Kept beside the parser so that Complaint can recognise a flag given with a value.
    flags_ << name;
}

void CommandLine::AddValue(const QString& name, const QString& valueName, const QString& description)
{
    parser_.addOption(QCommandLineOption(name, description, valueName));
    valueOptions_ << name;
}

bool CommandLine::ParseArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    return parser_.parse(arguments);
}

std::optional<int> CommandLine::HelpOrVersion() const
{
    // optionNames keeps the order of the command line, so "--version --help" prints the version.
    for (const QString& name : parser_.optionNames()) {
        if (name == HelpOption) {
            std::fputs(usage_.c_str(), stdout);
            return 0;
        }
        if (name == VersionOption) {
            std::printf("%s %s\n", program_.c_str(), QUENBY_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> CommandLine::Parse(int argc, char** argv)
{
    const bool parsed = ParseArguments(argc, argv);
    // Comes before the check of parsed: "--bogus --help" still prints the usage and gives 0.
    if (const std::optional<int> answered = HelpOrVersion())
        return answered;
    if (!parsed)
        return BadUsage(Complaint(argc, argv));
    return std::nullopt;
}

std::optional<int> CommandLine::AnswerHelpOrVersion(int argc, char** argv)
{
    // The result is dropped on purpose, since options unknown here make the parse fail without
    // hiding the two that matter.
    ParseArguments(argc, argv);
    return HelpOrVersion();
}

std::string CommandLine::Complaint(int argc, char** argv) const
{
    const QStringList unknown = parser_.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        // The parser splits "-xyz" into single letters, so the complaint names "-x".
        return "unknown option " + std::string(name.size() == 1 ? "-" : "--") + Bytes(name);
    }
    // The parser takes the argument after an option that needs a value whatever it is, so a
    // value can only be missing after the last argument.
    const QString last = QString::fromLatin1(argv[argc - 1]);
    for (const QString& name : valueOptions_)
        if (last == QStringLiteral("--") + name)
            return Bytes(last) + " needs a value";
    // Stops at "--", after which everything is positional. The "=" in the prefix keeps a flag
    // "all" from matching "--allow=1".
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        for (const QString& name : flags_)
            if (QString::fromLatin1(argv[i]).startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
                return std::string(argv[i]) + " takes no value";
    return Bytes(parser_.errorText());
}

bool CommandLine::IsSet(const QString& name) const
{
    return parser_.isSet(name);
}

std::string CommandLine::Value(const QString& name) const
{
    return Bytes(parser_.value(name));
}

std::vector<std::string> CommandLine::Positional() const
{
    std::vector<std::string> arguments;
    for (const QString& argument : parser_.positionalArguments())
        arguments.push_back(Bytes(argument));
    return arguments;
}

int CommandLine::BadUsage(const std::string& complaint) const
{
    std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), complaint.c_str(), usage_.c_str());
    return ExitBadUsage;
}

int CommandLine::UsageOnly() const
{
    std::fputs(usage_.c_str(), stderr);
    return ExitBadUsage;
}

} // namespace quenby
