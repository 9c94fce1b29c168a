/*
 * Joins a problem's place and text into one line, leaving out any line, section or key that is
 * absent.
 */
#include "checker/MediumProblem.h"

std::string FormatProblem(const MEDIUM_PROBLEM& problem) {
  std::string out = problem.file;
  if (problem.line != 0) out += " line " + std::to_string(problem.line);
  if (!problem.section.empty()) out += " [" + problem.section + "]";
  if (!problem.key.empty()) out += " " + problem.key;
  return out + ": " + problem.text;
}
