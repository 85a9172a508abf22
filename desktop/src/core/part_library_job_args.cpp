/*
 * Turns the arguments of one command into a PartLibraryJob, reading the job-wide values first and
 * then passing each entry of the request array to read_request. Every read yields a value or an
 * error text, and the first error is handed up unchanged, so the caller gets a complete job or
 * none.
 */
#include "core/part_library_job_args.h"

namespace kerfwise {
namespace {

Expected<PartBuildRequest> read_request(const ArgReader& item) {
  PartBuildRequest request;
  Expected<std::string> library_key = item.string("libraryKey");
  if (!library_key) return fail(library_key.error());
  Expected<std::string> part_number = item.string("partNumber");
  if (!part_number) return fail(part_number.error());
  const Expected<std::uint32_t> quantity = item.whole_number("quantity");
  if (!quantity) return fail(quantity.error());
  Expected<std::string> material = item.string("material");
  if (!material) return fail(material.error());
  // The braces fill PartBuildRequest by position, so this order must follow the order of its
  // fields.
  return PartBuildRequest{std::move(*library_key), std::move(*part_number), *quantity,
                          std::move(*material)};
}

}  // namespace

Expected<PartLibraryJob> read_part_library_job_args(const CommandArgs& args) {
  PartLibraryJob job;
  Expected<std::string> customer = args.string("customer");
  if (!customer) return fail(customer.error());
  job.customer = std::move(*customer);
  Expected<std::string> job_name = args.string("job");
  if (!job_name) return fail(job_name.error());
  job.job = std::move(*job_name);
  const Expected<double> spacing = args.number("spacing");
  if (!spacing) return fail(spacing.error());
  job.spacing = *spacing;
  // Two layers: the outer one tells whether the argument could be read, the inner one whether it
  // held a folder or null.
  Expected<std::optional<std::string>> output_folder = args.string_or_null("outputFolder");
  if (!output_folder) return fail(output_folder.error());
  job.output_folder = std::move(*output_folder);
  const Expected<std::vector<ArgReader>> requests = args.objects("requests");
  if (!requests) return fail(requests.error());
  // Requests keep their array order, and one bad entry discards those already read.
  for (const ArgReader& item : *requests) {
    Expected<PartBuildRequest> request = read_request(item);
    if (!request) return fail(request.error());
    job.requests.push_back(std::move(*request));
  }
  return job;
}

}  // namespace kerfwise
