"""The zeltrovan package for pip: CMake builds the extension, setuptools packs it with the
pure-Python files. See pyproject.toml for the command."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version CMake's project() holds, so the wheel and the module's __version__ agree."""
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"^project\(zeltrovan .*VERSION ([0-9.]+)\)", text, re.MULTILINE).group(1)


def cmake_arguments(build_temp):
    """A tree of the module alone (no window, tests or benchmarks) for this interpreter."""
    arguments = ["-S", str(SOURCE), "-B", str(build_temp), "-DCMAKE_BUILD_TYPE=Release", "-DZELTROVAN_BUILD_PYTHON=ON",
                 "-DZELTROVAN_BUILD_UI=OFF", "-DZELTROVAN_BUILD_TESTS=OFF", "-DZELTROVAN_BUILD_BENCHMARKS=OFF",
                 f"-DPython_EXECUTABLE={sys.executable}"]
    if shutil.which("ninja"):
        arguments += ["-G", "Ninja"]
    try:
        import pybind11
    except ImportError:
        pass  # pybind11-dev's CMake files, where CMake looks by itself
    else:
        arguments.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
    return arguments


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("ZELTROVAN_BUILD_DIR")
        tree = pathlib.Path(given).resolve() if given else pathlib.Path(self.build_temp).resolve() / "cmake"
        if not given:
            subprocess.run(["cmake", *cmake_arguments(tree)], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
        subprocess.run(["cmake", "--build", str(tree), "--target", "_zeltrovan", "-j", jobs], check=True)
        built = next((tree / "python/zeltrovan").glob("_zeltrovan.*.so"), None)
        if built is None:
            sys.exit(f"{tree} holds no python/zeltrovan/_zeltrovan.*.so: is it configured with -DZELTROVAN_BUILD_PYTHON=ON?")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    packages=["zeltrovan"],
    package_dir={"": "src/python"},
    package_data={"zeltrovan": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("zeltrovan._zeltrovan", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' own folders beside CMake's, in the folder every build tree is ignored under.
    options={"build": {"build_base": "build-pip"}},
    zip_safe=False,
)
