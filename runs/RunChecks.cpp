/*
 * Keeps a run's checks in parallel sequences and puts one back together on request. Add settles
 * the variables' names, and whether progress is given, from the first check and holds later ones
 * to that. Check relies on this, as it finds a check's values by position alone.
 */
#include "runs/RunChecks.h"

#include <algorithm>

#include "messages/Messages.h"

Status RunChecks::Add(const RunCheck& where, const StateFields& variables,
                      const std::optional<GameProgress>& progress) {
    if (variables.size() > kMostVariables) {
        return Failure{"a check gives at most " + std::to_string(kMostVariables) + " variables, not " +
                       Counted(variables.size())};
    }
    if (checks_.empty()) {
        // Each name is compared with those before it, at most 120 comparisons for 16 variables.
        // Later checks need no such search, since they must match names_.
        for (auto named = variables.begin(); named != variables.end(); ++named) {
            const auto same = [&named](const auto& other) { return other.first == named->first; };
            if (std::any_of(variables.begin(), named, same))
                return Failure{"a check names " + Quoted(named->first) + " twice"};
        }
        names_.clear();
        for (const auto& [name, value] : variables) names_.push_back(name);
        progressed_ = progress.has_value();
    } else if (!std::equal(names_.begin(), names_.end(), variables.begin(), variables.end(),
                           [](const std::string& name, const auto& variable) { return name == variable.first; })) {
        return Failure{"a check gives the variables the run's first check gives, in the same order"};
    } else if (progress.has_value() != progressed_) {
        return Failure{"every check of a run gives keys= and time=, or none does"};
    }
    // The refusals all come before this, so a refused check leaves the sequences in step.
    checks_.push_back(where);
    for (const auto& [name, value] : variables) values_.push_back(value);
    if (progress) progress_.push_back(*progress);
    return Ok();
}

GameCheck RunChecks::Check(std::size_t index) const {
    GameCheck check{checks_[index].hash, {}, std::nullopt};
    if (progressed_) check.progress = progress_[index];
    // With 8 variables, check 3 has values_[24] to values_[31]. `index` must be below size().
    const std::size_t first = index * names_.size();
    for (std::size_t i = 0; i < names_.size(); ++i) check.fields.emplace_back(names_[i], values_[first + i]);
    return check;
}
