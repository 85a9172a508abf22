// The material that blank rows take: the job's material, else the shop default, else
// "White Melamine".
export function currentDefaultMaterial(state) {
  const jobMaterial = state?.job?.material;
  if (jobMaterial !== undefined && jobMaterial !== null && String(jobMaterial) !== "") {
    return String(jobMaterial);
  }
  const shopMaterial = state?.settings?.defaultMaterial;
  if (shopMaterial !== undefined && shopMaterial !== null && String(shopMaterial) !== "") {
    return String(shopMaterial);
  }
  return "White Melamine";
}
