// Commands driven through the script console: the rewrites of Edit and Delete, the name
// list, the rendering of an action line and typing in the editor form.
#include "bench/bench_sizes.h"
#include "bench/generated_list.h"
#include "commands/action_editor_form.h"
#include "commands/change_commands.h"
#include "commands/list_guard.h"
#include "commands/render_action_line.h"
#include "commands/show_action.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace tovik::bench {
namespace {

const DosKey Enter = DosKey::character(keychar::Enter);
const DosKey Esc = DosKey::character(keychar::Esc);

std::vector<DosKey> Typed(std::string_view text) {
    std::vector<DosKey> keys;
    for (const char c : text) {
        keys.push_back(DosKey::character(static_cast<std::uint8_t>(c)));
    }
    return keys;
}

// Runs a command on the script; false (and the benchmark skipped) when the script ran out
// or was not used up, which means the keys no longer match the screens.
bool RunScript(benchmark::State& state, Session& s, void (*command)(Program&)) {
    try {
        command(*s.program);
    } catch (const SessionEnded&) {
        state.SkipWithError("the key script ran out");
        return false;
    }
    if (s.terminal.keysLeft() != 0) {
        state.SkipWithError("keys were left over");
        return false;
    }
    return true;
}

// The list without its last record.
std::string WithoutLast(const std::string& list) {
    std::size_t end = list.size() - 2; // behind the record's last CR LF
    for (int k = 0; k < 5; ++k) {
        end = list.rfind("\r\n", end - 1);
    }
    return list.substr(0, end + 2);
}

// The last record, edited and confirmed unchanged: the lookup reads the whole file once, the
// rewrite writes it from what was read.
void EditLastOf(benchmark::State& state, int count, int others) {
    Session s;
    s.scratch.crowd(others);
    const GeneratedList& list = ListOf(count);
    s.writeList(list.bytes);
    s.load();
    std::vector<DosKey> keys = Typed(list.names.back());
    keys.insert(keys.end(),
                {Enter, Enter, Enter, Enter, Enter, Enter, DosKey::character('y'), Esc});
    for (auto _ : state) {
        state.PauseTiming();
        s.writeList(list.bytes);
        // The list put back is the one the table stands for, not another program's change.
        NoteListLoaded(s.program->console, s.program->dos, s.program->List);
        s.terminal.addKeys(keys);
        state.ResumeTiming();
        if (!RunScript(state, s, EditCommand)) {
            return;
        }
    }
    if (s.scratch.read("ACTIONS.LST") != list.bytes || s.scratch.read("ACTIONS.BAK").empty()) {
        state.SkipWithError("the edit did not rewrite the list unchanged");
    }
}

void EditLast(benchmark::State& state) {
    EditLastOf(state, Count(state), 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(EditLast)->Apply(Sizes);

// 2000 actions, with 2000 other files in the list's directory or none.
void EditCrowded(benchmark::State& state) {
    EditLastOf(state, 2000, state.range(0) == 0 ? 0 : 2000);
}
BENCHMARK(EditCrowded)->Apply(Crowds);

void DeleteLastOf(benchmark::State& state, int count, int others) {
    Session s;
    s.scratch.crowd(others);
    const GeneratedList& list = ListOf(count);
    s.writeList(list.bytes);
    s.load();
    const std::vector<std::string> names = SavedNames(s.program->List.Table);
    std::vector<DosKey> keys = Typed(list.names.back());
    keys.insert(keys.end(), {Enter, DosKey::character('y'), Esc});
    for (auto _ : state) {
        state.PauseTiming();
        s.writeList(list.bytes);
        RestoreNames(s.program->List.Table, names);
        NoteListLoaded(s.program->console, s.program->dos, s.program->List);
        s.terminal.addKeys(keys);
        state.ResumeTiming();
        if (!RunScript(state, s, DeleteCommand)) {
            return;
        }
    }
    if (s.scratch.read("ACTIONS.LST") != WithoutLast(list.bytes) ||
        s.program->List.Table.Count != count - 1) {
        state.SkipWithError("the delete did not remove the last record");
    }
}

void DeleteLast(benchmark::State& state) {
    DeleteLastOf(state, Count(state), 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DeleteLast)->Apply(Sizes);

void DeleteCrowded(benchmark::State& state) {
    DeleteLastOf(state, 2000, state.range(0) == 0 ? 0 : 2000);
}
BENCHMARK(DeleteCrowded)->Apply(Crowds);

void NameList(benchmark::State& state) {
    Session s;
    s.writeList(ListOf(Count(state)).bytes);
    s.load();
    const ActionTable& table = s.program->List.Table;
    // One key for each full page; counted on a first run with keys to spare.
    constexpr std::size_t Spare = 1000;
    s.terminal.addKeys(std::vector<DosKey>(Spare, Enter));
    ShowNameList(s.console, table);
    const std::vector<DosKey> keys(Spare - s.terminal.keysLeft(), Enter);
    while (s.terminal.keysLeft() != 0) {
        s.console.waitKey();
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.terminal.addKeys(keys);
        state.ResumeTiming();
        ShowNameList(s.console, table);
    }
    if (s.terminal.keysLeft() != 0) {
        state.SkipWithError("the pages took fewer keys than counted");
    }
    state.counters["pages"] = static_cast<double>(keys.size() + 1);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NameList)->Apply(Sizes);

// A line of codes only, at growing lengths up to the longest a line may be.
void RenderLine(benchmark::State& state) {
    Session s;
    const std::string line = CodeLine(static_cast<std::size_t>(state.range(0)));
    const SchemeColors colors = BenchColors();
    for (auto _ : state) {
        s.console.locate(10, 1);
        RenderActionLine(s.console, colors, line);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(RenderLine)->Apply([](benchmark::internal::Benchmark* b) {
    Shared(b->Arg(64)->Arg(128)->Arg(256)->Complexity()->Unit(benchmark::kMicrosecond));
});

// The CREATE form with k characters typed into the Sender line, then Enter through the
// four lines. The cost of one key is the growth from 1 key to 256, divided by 255.
void EditorFormKeys(benchmark::State& state) {
    Session s;
    const auto typed = static_cast<std::size_t>(state.range(0));
    const std::string text = CodeLine(typed);
    std::vector<DosKey> keys = Typed(text);
    keys.insert(keys.end(), {Enter, Enter, Enter, Enter});
    ActionLines lines;
    std::string name;
    for (auto _ : state) {
        state.PauseTiming();
        lines = ActionLines{};
        name = "BENCH";
        s.terminal.addKeys(keys);
        state.ResumeTiming();
        try {
            ActionEditorForm(*s.program, lines, name, "CREATE");
        } catch (const SessionEnded&) {
            state.SkipWithError("the key script ran out");
            return;
        }
    }
    if (s.terminal.keysLeft() != 0 || lines.Line(1) != text) {
        state.SkipWithError("the form did not take the typed line");
    }
    state.counters["keys"] = static_cast<double>(typed);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(EditorFormKeys)->Apply([](benchmark::internal::Benchmark* b) {
    Shared(b->Arg(1)->Arg(64)->Arg(256)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond));
});

} // namespace
} // namespace tovik::bench
