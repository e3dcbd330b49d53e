// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page against the programs' own --help: each command's synopsis
// lists exactly that command's options with the values they accept, and the
// OPTIONS section describes the sweep's options with the value names and
// defaults its --help gives.
#include "cli/CommandLine.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sc {
namespace {

using sc::testing::ReadBytes;

// One option (or positional) as the help or the manual page documents it.
struct TDocumentedOption {
    std::vector<std::string> Names;     // "-o", "--output"; a positional's name
    std::string Value;                  // its value's name; empty for a flag
    std::vector<std::string> Choices;   // the values it accepts, where they are listed
    std::optional<std::string> Default; // what "(default ...)" in its description says
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Names(const TDocumentedOption& option)
{
    std::string names;
    for (const std::string& name : option.Names)
        names += (names.empty() ? "" : ",") + name;
    return names;
}

// The option of options that has name among its names, or null.
const TDocumentedOption* Named(const std::vector<TDocumentedOption>& options, const std::string& name)
{
    const auto found = std::find_if(options.begin(), options.end(), [&](const TDocumentedOption& option) {
        return std::find(option.Names.begin(), option.Names.end(), name) != option.Names.end();
    });
    return found == options.end() ? nullptr : &*found;
}

bool IsHelpFlag(const TDocumentedOption& option) { return Named({option}, "--help") != nullptr; }

// The text between "(default " and ")" in description, quotes removed.
std::optional<std::string> DefaultIn(const std::string& description)
{
    constexpr std::string_view Opening = "(default ";
    const std::size_t start = description.find(Opening);
    if (start == std::string::npos)
        return std::nullopt;
    std::string value = description.substr(start + Opening.size());
    value = value.substr(0, value.find(')'));
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

// The entries of the "Positionals:" and "Options:" lists of a --help text:
// "  --format FORMAT:{results,csv}   description" (the description may be on
// the next line), "  MEASURED FILE REQUIRED ...".
std::vector<TDocumentedOption> HelpOptions(const std::string& help)
{
    std::vector<TDocumentedOption> options;
    std::vector<std::string> descriptions;
    bool inList = false;
    for (const std::string& line : Split(help, '\n')) {
        if (line == "Options:" || line == "Positionals:") {
            inList = true;
        } else if (line.empty()) {
            inList = false;
        } else if (inList && line.starts_with("  ") && line[2] != ' ') {
            const std::string entry = line.substr(2);
            const std::size_t namesEnd = std::min(entry.find(' '), entry.size());
            TDocumentedOption option;
            option.Names = Split(entry.substr(0, namesEnd), ',');
            std::string rest = entry.substr(namesEnd);
            if (rest.size() > 1 && rest[1] != ' ') {
                const std::size_t valueEnd = std::min(rest.find("  "), rest.size());
                std::string value = rest.substr(1, valueEnd - 1);
                rest = rest.substr(valueEnd);
                constexpr std::string_view Required = " REQUIRED";
                if (value.ends_with(Required))
                    value.resize(value.size() - Required.size());
                // "FORMAT:{results,csv}", "N:INT in [1 - 100000]": the name, then what the parser checks.
                const std::size_t colon = value.find(':');
                if (colon != std::string::npos && value.substr(colon + 1).starts_with('{'))
                    option.Choices = Split(value.substr(colon + 2, value.size() - colon - 3), ',');
                option.Value = value.substr(0, colon);
            }
            options.push_back(option);
            descriptions.push_back(Trimmed(rest));
        } else if (inList && !options.empty()) {
            descriptions.back() += " " + Trimmed(line);
        }
    }
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i].Default = DefaultIn(descriptions[i]);
    return options;
}

// roff text as it reads: font changes removed, "\-" a minus.
std::string Plain(std::string text)
{
    for (const char* font : {"\\fR", "\\fP", "\\fB", "\\fI"})
        for (std::size_t at = text.find(font); at != std::string::npos; at = text.find(font))
            text.erase(at, 3);
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at + 1))
        text.erase(at, 1);
    return text;
}

// The arguments of a macro line (".BI \-o " FILE\fR, " \-\-output"), each
// plain, trimmed of blanks and commas; empty ones dropped.
std::vector<std::string> MacroArguments(const std::string& line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    auto finish = [&] {
        std::string argument = Plain(current);
        argument.erase(std::remove(argument.begin(), argument.end(), ','), argument.end());
        argument = Trimmed(argument);
        if (!argument.empty())
            arguments.push_back(argument);
        current.clear();
    };
    for (const char c : line.substr(std::min(line.find(' '), line.size()))) {
        if (c == '"')
            quoted = !quoted;
        if (c == '"' || (c == ' ' && !quoted))
            finish();
        else
            current += c;
    }
    finish();
    return arguments;
}

// "results|csv" as the values it lists; the value's name when there is no '|'.
void SetValue(TDocumentedOption& option, const std::string& value)
{
    if (value.find('|') != std::string::npos)
        option.Choices = Split(value, '|');
    else
        option.Value = value;
}

// The lines of section name (after ".SH NAME", up to the next ".SH").
std::vector<std::string> Section(const std::string& page, const std::string& name)
{
    const std::vector<std::string> lines = Split(page, '\n');
    auto line = std::find(lines.begin(), lines.end(), ".SH " + name);
    EXPECT_NE(line, lines.end()) << "no section " << name;
    std::vector<std::string> section;
    for (line = line == lines.end() ? line : line + 1; line != lines.end() && !line->starts_with(".SH "); ++line)
        section.push_back(*line);
    return section;
}

// The synopsis of each command ("" for the sweep), its lines separated by ".br":
// ".B carrier-sweep fit", ".I MEASURED", ".RB [ \-\-carrier", ".BR n | p ]", ...
std::map<std::string, std::vector<TDocumentedOption>> Synopses(const std::string& page)
{
    std::map<std::string, std::vector<TDocumentedOption>> synopses;
    std::vector<TDocumentedOption>* current = nullptr;
    bool startsCommand = true;
    for (const std::string& line : Section(page, "SYNOPSIS")) {
        if (line == ".br") {
            startsCommand = true;
            continue;
        }
        std::vector<std::string> words = MacroArguments(line);
        if (startsCommand) {
            EXPECT_EQ(words.front(), ProgramName) << line;
            current = &synopses[words.size() > 1 ? words[1] : ""];
            startsCommand = false;
            continue;
        }
        const auto isBracket = [](const std::string& w) { return w == "[" || w == "]"; };
        words.erase(std::remove_if(words.begin(), words.end(), isBracket), words.end());
        std::string word;
        for (const std::string& w : words)
            word += w;
        const bool valueOfPrevious = !current->empty() && current->back().Names.front().starts_with('-') &&
                                     current->back().Value.empty() && current->back().Choices.empty();
        if (word.starts_with('-')) {
            current->push_back({{word}, "", {}, std::nullopt});
        } else if (valueOfPrevious) {
            SetValue(current->back(), word);
        } else {
            current->push_back({{word}, "", {}, std::nullopt}); // a positional
        }
    }
    return synopses;
}

// The OPTIONS section's entries: ".TP", a line of names and value, the description.
std::vector<TDocumentedOption> ManOptions(const std::string& page)
{
    std::vector<TDocumentedOption> options;
    std::vector<std::string> descriptions;
    bool header = false;
    bool inEntry = false;
    for (const std::string& line : Section(page, "OPTIONS")) {
        if (line == ".TP") {
            header = inEntry = true;
        } else if (line == ".PP") {
            inEntry = false;
        } else if (header) {
            TDocumentedOption option;
            for (const std::string& word : MacroArguments(line)) {
                if (word.starts_with('-'))
                    option.Names.push_back(word);
                else
                    SetValue(option, word);
            }
            options.push_back(option);
            descriptions.emplace_back();
            header = false;
        } else if (inEntry) {
            descriptions.back() += " " + Plain(line);
        }
    }
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i].Default = DefaultIn(descriptions[i]);
    return options;
}

std::string Usage(TCommand command)
{
    return std::string(ProgramName) + (CommandName(command).empty() ? "" : " ") + std::string(CommandName(command));
}

TEST(ManPage, EachSynopsisListsItsCommandsOptionsAndTheirValues)
{
    const std::map<std::string, std::vector<TDocumentedOption>> synopses = Synopses(ReadBytes(SC_MAN_PAGE));
    ASSERT_EQ(synopses.size(), Commands.size());
    for (const TCommand command : Commands) {
        SCOPED_TRACE(Usage(command));
        const std::vector<TDocumentedOption> help = HelpOptions(HelpText(command));
        ASSERT_TRUE(synopses.contains(std::string(CommandName(command))));
        const std::vector<TDocumentedOption>& synopsis = synopses.at(std::string(CommandName(command)));
        for (const TDocumentedOption& listed : synopsis) {
            const TDocumentedOption* option = Named(help, listed.Names.front());
            ASSERT_NE(option, nullptr) << "the synopsis lists " << listed.Names.front() << ", --help does not";
            EXPECT_EQ(listed.Choices, option->Choices) << listed.Names.front();
        }
        for (const TDocumentedOption& option : help) {
            const bool listed = std::any_of(option.Names.begin(), option.Names.end(),
                                            [&](const std::string& name) { return Named(synopsis, name) != nullptr; });
            EXPECT_TRUE(listed || IsHelpFlag(option)) << "--help lists " << Names(option) << ", the synopsis does not";
        }
    }
}

TEST(ManPage, OptionsSectionDescribesTheSweepsOptionsAsHelpDoes)
{
    const std::vector<TDocumentedOption> described = ManOptions(ReadBytes(SC_MAN_PAGE));
    const std::vector<TDocumentedOption> help = HelpOptions(HelpText(TCommand::Sweep));
    ASSERT_FALSE(help.empty());
    for (const TDocumentedOption& option : help) {
        SCOPED_TRACE(Names(option));
        const TDocumentedOption* entry = Named(described, option.Names.front());
        ASSERT_NE(entry, nullptr) << "no entry in OPTIONS";
        EXPECT_EQ(entry->Names, option.Names);
        EXPECT_EQ(entry->Choices, option.Choices);
        if (option.Choices.empty()) {
            EXPECT_EQ(entry->Value, option.Value);
        }
        EXPECT_EQ(entry->Default, option.Default);
    }
    for (const TDocumentedOption& entry : described)
        EXPECT_NE(Named(help, entry.Names.front()), nullptr)
            << "OPTIONS describes " << Names(entry) << ", --help does not";
}

} // namespace
} // namespace sc
