// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>

namespace sc {

namespace {

constexpr std::string_view EndOfOptions = "--";
constexpr std::string_view LongOptionPrefix = "--";

// What the parser stores as typed, to be turned into TCommandLine's values.
struct TOptionTexts {
    std::optional<std::string> Format;
    std::optional<std::string> Carrier;
    std::optional<std::string> Free;
};

// Adds spec's option to app, bound to its field of command or texts.
void AddOption(CLI::App& app, const TOptionSpec& spec, TCommandLine& command, TOptionTexts& texts)
{
    CLI::Option* option = nullptr;
    switch (spec.Field) {
    case TOptionField::ParameterText:
        option = app.add_option(spec.Names, command.Texts.*ParameterOptions[spec.Parameter].Text, spec.Help);
        break;
    case TOptionField::OutputFile: option = app.add_option(spec.Names, command.OutputFile, spec.Help); break;
    case TOptionField::Format: option = app.add_option(spec.Names, texts.Format, spec.Help); break;
    case TOptionField::OpenFile: option = app.add_option(spec.Names, command.OpenFile, spec.Help); break;
    case TOptionField::Regimes: option = app.add_flag(spec.Names, command.Regimes, spec.Help); break;
    case TOptionField::MeasuredFile: option = app.add_option(spec.Names, command.MeasuredFile, spec.Help); break;
    case TOptionField::Carrier: option = app.add_option(spec.Names, texts.Carrier, spec.Help); break;
    case TOptionField::Free: option = app.add_option(spec.Names, texts.Free, spec.Help); break;
    case TOptionField::MaxIterations: option = app.add_option(spec.Names, command.MaxIterations, spec.Help); break;
    case TOptionField::CurveFile: option = app.add_option(spec.Names, command.CurveFile, spec.Help); break;
    }
    if (IsPositional(spec))
        option->required();
    if (!spec.ValueName.empty())
        option->type_name(spec.ValueName);
    if (!spec.Choices.empty())
        option->check(CLI::IsMember(spec.Choices));
    if (spec.Range)
        option->check(CLI::Range(spec.Range->first, spec.Range->second));
}

// The parser of the sweep, with the chosen analysis command as its
// subcommand, bound to command and texts. The sweep's parser has no
// subcommand: its arguments never name a command.
std::unique_ptr<CLI::App> BuildParser(TCommand chosen, TCommandLine& command, TOptionTexts& texts)
{
    auto app = std::make_unique<CLI::App>(std::string(CommandDescription(TCommand::Sweep)), std::string(ProgramName));
    app->get_formatter()->column_width(24);
    app->footer(std::string(CommandFooter(TCommand::Sweep)));
    for (const TOptionSpec& spec : CommandOptions(TCommand::Sweep))
        AddOption(*app, spec, command, texts);
    if (chosen != TCommand::Sweep) {
        CLI::App* sub = app->add_subcommand(std::string(CommandName(chosen)), std::string(CommandDescription(chosen)));
        sub->footer(std::string(CommandFooter(chosen)));
        for (const TOptionSpec& spec : CommandOptions(chosen))
            AddOption(*sub, spec, command, texts);
    }
    return app;
}

// The parser of command within the parser of the sweep.
CLI::App& CommandParser(CLI::App& app, TCommand command)
{
    return command == TCommand::Sweep ? app : *app.get_subcommand(std::string(CommandName(command)));
}

// Rewrites "--name=" (an empty value glued on) of an option that takes a
// value into "--name" "", which the parser otherwise reads as "take the next
// argument". Arguments that are values of a preceding option stay as they
// are; a value may begin with '-' ("--nd -1e16"), as the parser takes the
// next argument as an option's value whatever it looks like.
std::vector<std::string> SplitEmptyGluedValues(const std::vector<std::string>& args,
                                               const std::vector<std::string>& valueOptionNames)
{
    auto takesValue = [&](std::string_view name) {
        return std::find(valueOptionNames.begin(), valueOptionNames.end(), name) != valueOptionNames.end();
    };
    std::vector<std::string> result;
    result.reserve(args.size() + 1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == EndOfOptions) {
            result.insert(result.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (takesValue(arg)) {
            // The next argument is this option's value whatever it looks like.
            result.push_back(arg);
            if (i + 1 < args.size())
                result.push_back(args[++i]);
            continue;
        }
        const std::string_view name = std::string_view(arg).substr(0, arg.empty() ? 0 : arg.size() - 1);
        if (arg.starts_with(LongOptionPrefix) && arg.back() == '=' && takesValue(name)) {
            result.emplace_back(name);
            result.emplace_back();
            continue;
        }
        result.push_back(arg);
    }
    return result;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The parameters --free names: "ed" for --ed, ... or the parameter's name, in any case.
std::array<bool, FitParameterCount> ParseFreeList(const std::string& list)
{
    std::array<bool, FitParameterCount> free{};
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name =
            Lowered(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        bool known = false;
        for (std::size_t i = 0; i < FitParameterCount; ++i) {
            const std::string_view shortName = ParameterOptions[i].Name.substr(LongOptionPrefix.size());
            if (name == shortName || name == Lowered(std::string(FitParameterNames[i]))) {
                if (free[i])
                    throw UsageError("--free: " + name + " is named twice");
                free[i] = known = true;
            }
        }
        if (!known)
            throw UsageError("--free: '" + name + "' is not one of ed, ea, nd, na");
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return free;
}

TReportFormat ReportFormatFromName(const std::optional<std::string>& name)
{
    if (name == CsvFormatName)
        return TReportFormat::Csv;
    if (name == JsonFormatName)
        return TReportFormat::Json;
    return TReportFormat::Text;
}

// Turns what the sweep's parser stored into command's values.
void FinishSweep(TCommandLine& command, const TOptionTexts& texts)
{
    // Checked here rather than with CLI11's excludes, whose help lists the
    // excluded options in an order that changes from run to run.
    for (std::size_t i = 0; i < ParameterOptions.size(); ++i)
        if (command.OpenFile && command.TextGiven[i])
            throw UsageError("--open cannot be combined with " + std::string(ParameterOptions[i].Name));
    if (command.OpenFile && command.Regimes)
        throw UsageError("--open cannot be combined with --regimes");
    command.Format = texts.Format == CsvFormatName ? TOutputFormat::Csv : TOutputFormat::Results;
}

// Turns what fit's parser stored into command's values.
void FinishFit(TCommandLine& command, const TOptionTexts& texts)
{
    command.Carrier = texts.Carrier == HolesName ? TCarrier::Holes : TCarrier::Electrons;
    if (texts.Free)
        command.Free = ParseFreeList(*texts.Free);
    command.ReportFormat = ReportFormatFromName(texts.Format);
}

} // namespace

TCommand CommandNamedBy(const std::vector<std::string>& args)
{
    for (const TCommand command : Commands)
        if (!args.empty() && !CommandName(command).empty() && args.front() == CommandName(command))
            return command;
    return TCommand::Sweep;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine command;
    command.Command = CommandNamedBy(args);
    TOptionTexts texts;
    const std::unique_ptr<CLI::App> app = BuildParser(command.Command, command, texts);
    CLI::App& parser = CommandParser(*app, command.Command);

    // A command parses the arguments after its name by itself, as a program
    // of its own: parsed through the sweep's parser, a "++" (CLI11's end of a
    // subcommand) or a "--" after the command's positionals would hand the
    // arguments that follow to the sweep's options.
    const auto first = args.begin() + (command.Command == TCommand::Sweep ? 0 : 1);
    std::vector<std::string> reversed =
        SplitEmptyGluedValues(std::vector<std::string>(first, args.end()), ValueOptionNames(command.Command));
    // CLI11 takes its arguments last first.
    std::reverse(reversed.begin(), reversed.end());
    try {
        parser.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        command.HelpRequested = true;
        return command;
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    for (std::size_t i = 0; i < ParameterOptions.size(); ++i)
        command.TextGiven[i] = parser.count(std::string(ParameterOptions[i].Name)) > 0;
    switch (command.Command) {
    case TCommand::Sweep: FinishSweep(command, texts); break;
    case TCommand::Fit: FinishFit(command, texts); break;
    case TCommand::Regimes: command.ReportFormat = ReportFormatFromName(texts.Format); break;
    }
    return command;
}

std::string HelpText(TCommand command)
{
    TCommandLine unused;
    TOptionTexts texts;
    const std::unique_ptr<CLI::App> app = BuildParser(command, unused, texts);
    if (command == TCommand::Sweep)
        return app->help();
    // Usage: carrier-sweep fit ...
    return CommandParser(*app, command).help(std::string(ProgramName));
}

} // namespace sc
