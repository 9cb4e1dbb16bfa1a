test("not an asset", () => {});
