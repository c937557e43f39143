#pragma once
// The kvo-cli commands. Each returns the process exit code and throws UsageError for bad
// arguments; other errors are reported by main.

#include <string>
#include <vector>

namespace kvo::cli {

int RunDump2Kvo(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunMerge(const std::vector<std::string>& args);
int RunRead(const std::vector<std::string>& args);
int RunProbe(const std::vector<std::string>& args);
int RunReadInterval(const std::vector<std::string>& args);
int RunSeries(const std::vector<std::string>& args);
int RunPlot(const std::vector<std::string>& args);
int RunAdmin(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);

}  // namespace kvo::cli
