#pragma once

#include <QCommandLineParser>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quenby {

// Exit code of every program whose command line is wrong.
inline constexpr int ExitBadUsage = 2;

// A program's command line, read with QCommandLineParser, besides --help and --version.
//
// The parser is handed every argument as Latin-1, one character per byte: the options, plain
// ASCII, read as usual, and every other argument (a path, an option's value) comes back as
// exactly the bytes the system gave. A file name need not be text in any encoding.
class CommandLine {
public:
    // program: the name --version and complaints begin with; usage: the usage line, with its
    // newline, that --help prints on the standard output and bad usage on the error output.
    CommandLine(std::string program, std::string usage);

    // Declares --name, an option without a value.
    void AddFlag(const QString& name, const QString& description);
    // Declares --name VALUE (or --name=VALUE).
    void AddValue(const QString& name, const QString& valueName, const QString& description);

    // Reads the arguments after argv[0]; "--" ends the options. Returns the exit code when the
    // command line already decides how the program ends: 0 after --help or --version (the first
    // of them given, whatever else the line holds), ExitBadUsage after an unknown option or an
    // option given wrongly. Otherwise nullopt, and the program goes on with what was read.
    std::optional<int> Parse(int argc, char** argv);

    // For the viewer, whose arguments other than --help and --version are the window's: answers
    // those two as Parse does and passes over everything else. Returns the exit code when it
    // answered.
    std::optional<int> AnswerHelpOrVersion(int argc, char** argv);

    bool IsSet(const QString& name) const;
    // The value of the last --name given, as bytes; empty when not given.
    std::string Value(const QString& name) const;
    // The arguments that are no options, in order, as bytes.
    std::vector<std::string> Positional() const;

    // Prints "program: complaint" and the usage on the error output; returns ExitBadUsage.
    int BadUsage(const std::string& complaint) const;
    // Prints the usage alone on the error output; returns ExitBadUsage.
    int UsageOnly() const;

private:
    bool ParseArguments(int argc, char** argv);
    std::optional<int> HelpOrVersion() const;
    std::string Complaint(int argc, char** argv) const;

    std::string program_;
    std::string usage_;
    QCommandLineParser parser_;
    QStringList flags_;
    QStringList valueOptions_;
};

} // namespace quenby
