#pragma once
// Draws a run's trace (the CSV the host writes: time, then one column per
// traced variable) as time plots, one panel per variable stacked on one PNG,
// with the plotting tool Debian packages (gnuplot).
#include <string>
#include <vector>

namespace simhost {

// The picture beside a trace: the CSV's name with .png in place of its extension.
std::string TracePlotPath(const std::string& csv_path);

// The panels of a plot: the traced columns (0 = the first after time) each
// panel shows. The two engines' or sides' values of one quantity share one;
// a column without a name has none.
std::vector<std::vector<int>> TracePanels(const std::vector<std::string>& names);

// What the plot calls a traced reference: the label given (--var NAME=LABEL),
// else the words and unit of the module's trace-label table, else the raw
// reference as the CSV header keeps it.
std::string TraceLineTitle(const std::string& reference, const std::string& given_label);

// The plotting tool's script for the traced columns (references as in the
// CSV's header, labels as given, one per reference or none), drawing into
// png_path. False when a path or label holds control characters.
bool TracePlotScript(const std::string& csv_path, const std::vector<std::string>& names,
                     const std::vector<std::string>& labels, const std::string& png_path, std::string* script);

// Plots the traced columns into png_path (through a temporary file renamed
// over it when the tool succeeded). False with the reason in *error.
bool PlotTrace(const std::string& csv_path, const std::vector<std::string>& names,
               const std::vector<std::string>& labels, const std::string& png_path, std::string* error);

}  // namespace simhost
