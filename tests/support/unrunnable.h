#pragma once
// A program that is there but can't be run, in the ways a person meets one, or none at all: for
// the tests of what starts programs and of the words it finds for each.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_home.h"

namespace testing_support {

// A bad interpreter is named on the #! line, or looked for by /usr/bin/env.
enum class Unrunnable { NotExecutable, BrokenLink, BadInterpreter, EnvInterpreter, Missing };

inline constexpr Unrunnable kUnrunnable[] = {Unrunnable::NotExecutable, Unrunnable::BrokenLink,
                                             Unrunnable::BadInterpreter, Unrunnable::EnvInterpreter,
                                             Unrunnable::Missing};

inline const char* name_of(Unrunnable way) {
    switch (way) {
        case Unrunnable::NotExecutable:
            return "not executable";
        case Unrunnable::BrokenLink:
            return "broken link";
        case Unrunnable::BadInterpreter:
            return "bad interpreter";
        case Unrunnable::EnvInterpreter:
            return "interpreter env finds none of";
        case Unrunnable::Missing:
            return "missing";
    }
    return "";
}

// Puts `folder`/`name` there the way asked (takes it away for Missing) and returns why it can't
// be run, in the words that follow "<name> can't be run: "; empty for Missing.
inline std::string put_unrunnable(const std::filesystem::path& folder, const std::string& name, Unrunnable way) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / name;
    std::filesystem::remove(program);
    switch (way) {
        case Unrunnable::NotExecutable:
            write_file(program, "#!/bin/sh\nexit 0\n");
            chmod(program.c_str(), 0644);
            return program.string() + " is not executable";
        case Unrunnable::BrokenLink:
            std::filesystem::create_symlink("/qm/no/such/target", program);
            return program.string() + " is a broken link to /qm/no/such/target";
        case Unrunnable::BadInterpreter:
            write_file(program, "#!/qm/no/such/interpreter -e\nexit 0\n");
            chmod(program.c_str(), 0755);
            return program.string() + " asks for the interpreter /qm/no/such/interpreter, which is missing";
        case Unrunnable::EnvInterpreter:
            write_file(program, "#!/usr/bin/env -S qm-no-such-interpreter -e\nexit 0\n");
            chmod(program.c_str(), 0755);
            return program.string() +
                   " asks for the interpreter qm-no-such-interpreter through /usr/bin/env, which finds none on the "
                   "PATH";
        case Unrunnable::Missing:
            return {};
    }
    return {};
}

}  // namespace testing_support
