# A thin front end to Meson. ARGS goes to pytest (test, sanitize, tsan) or to the benchmarks (bench). JOBS is how
# many compilers, test processes, clang-tidy processes and fuzzers run at once.

# Debian's packages install for Debian's interpreter, which need not be the first python3 on PATH.
PYTHON ?= /usr/bin/python3
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
SOURCES = $(shell find src $(wildcard fuzz tests) -name '*.cpp' -o -name '*.hpp')

# -P keeps the source folder tavix/ from hiding the build under test.
run = PYTHONPATH=build/$(1) $(PYTHON) -P
pytest = $(call run,$(1)) -m pytest $(or $(ARGS),-q -n $(JOBS))
native_tests = meson test -C build/$(1) --no-rebuild --print-errorlogs --num-processes $(JOBS)
runtime = $(shell $(CXX) -print-file-name=$(1))

# The sanitizer build compiles each file on its own, so that one that does not stand alone fails there. The checking
# builds leave out link-time optimisation, which would only make them slower to build.
options.release =
options.sanitize = -Dunity=off -Doptimization=1 -Db_lto=false -Dcache_checks=true -Db_sanitize=address,undefined \
	-Db_lundef=false \
	-Dcpp_args='-g1 -fno-sanitize-recover=all -D_GLIBCXX_ASSERTIONS'
options.tsan = -Doptimization=1 -Db_lto=false -Db_sanitize=thread -Db_lundef=false -Dcpp_args=-g1
options.fuzz = --native-file fuzz/clang.ini -Db_lto=false -Dfuzzers=true

.PHONY: build demo test sanitize tsan fuzz bench format check-format lint check-install packages clean

# The link lets Python find the module from this folder too, where tavix/ comes first on its path.
build: compile-release
	@ln -srf build/release/tavix/_core.*.so tavix/

demo: build
	@for example in examples/*.py; do $(call run,release) $$example || exit; done

test: build
	$(call native_tests,release)
	$(call pytest,release)

sanitize: compile-sanitize
	$(call native_tests,sanitize)
	LD_PRELOAD='$(call runtime,libasan.so) $(call runtime,libstdc++.so)' ASAN_OPTIONS=detect_leaks=0 \
		PYTHONMALLOC=malloc $(call pytest,sanitize)

# The first report ends the run. It goes to the standard error stream, which pytest must therefore leave alone.
# glibc gets room to keep the stacks of ended threads: it frees them under locks that the sanitizer cannot see.
tsan: compile-tsan
	LD_PRELOAD='$(call runtime,libtsan.so) $(call runtime,libstdc++.so)' TSAN_OPTIONS=halt_on_error=1 \
		GLIBC_TUNABLES=glibc.pthread.stack_cache_size=1000000000 \
		$(call run,tsan) -m pytest -q --capture=sys tests/test_threads.py $(ARGS)

fuzz: compile-fuzz
	$(PYTHON) fuzz/run.py build/fuzz $(FUZZ_SECONDS) $(JOBS)

bench: build
	PYTHONPATH=build/release:tests $(PYTHON) benchmarks/run.py $(ARGS)

format: packages
	@clang-format-19 -i $(SOURCES)

check-format: packages
	@clang-format-19 --dry-run --Werror $(SOURCES)

lint: check-format build
	run-clang-tidy-19 -quiet -j $(JOBS) -p build/release
	$(PYTHON) -m mypy --strict examples/

check-install: packages
	rm -rf build/venv
	$(PYTHON) -m venv --system-site-packages build/venv
	build/venv/bin/pip install --no-build-isolation --no-index .
	build/venv/bin/python -P examples/contract.py

packages:
	@tools/install-packages

clean:
	rm -rf build tavix/_core.*.so

compile-%: packages
	@test -f build/$*/build.ninja || meson setup build/$* --werror $(options.$*)
	@ninja -C build/$* -j $(JOBS)
