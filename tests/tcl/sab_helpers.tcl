# Helpers of the SAB and POF tests: a model's vertices, triangles and
# groups as lists, models built from lists, file bytes, and a child
# interpreter whose standard output and error a test can read.

# Test files run side by side in one directory and watch it for files
# left behind: the files this test file makes go to a directory of its
# own beside it.
proc sabPrivateFiles {name} {
    set dir [file join $::env(RUVEX_BUILD_DIR) test-files $name]
    file mkdir $dir
    configure -tmpdir $dir
}

# The floats of vertices 1 .. numvertices as one flat list.
proc sabVertices {m} {
    set p [KEXmodel_vertices_get $m]
    set out {}
    for {set i 3} {$i < 3 * ([KEXmodel_numvertices_get $m] + 1)} {incr i} {
        lappend out [format %.7g [GLfloat_getitem $p $i]]
    }
    return $out
}

# The vindices of triangles 0 .. numtriangles - 1.
proc sabTriangles {m} {
    set p [GLuint_convert [KEXmodel_triangles_get $m]]
    set out {}
    for {set t 0} {$t < [KEXmodel_numtriangles_get $m]} {incr t} {
        set base [expr {10 * $t}]
        lappend out [list [GLuint_getitem $p $base] [GLuint_getitem $p [expr {$base + 1}]] \
            [GLuint_getitem $p [expr {$base + 2}]]]
    }
    return $out
}

# The group list head first, each as {name {triangle numbers}}.
proc sabGroups {m} {
    set out {}
    for {set g [KEXmodel_groups_get $m]} {$g ne "NULL"} {set g [KEXgroup_next_get $g]} {
        set p [KEXgroup_triangles_get $g]
        set tris {}
        for {set i 0} {$i < [KEXgroup_numtriangles_get $g]} {incr i} {
            lappend tris [GLuint_getitem $p $i]
        }
        lappend out [list [KEXgroup_name_get $g] $tris]
    }
    return $out
}

# What a model read from SAB or POF carries besides vertices and
# triangles: counts of normals, texture coordinates, materials, groups,
# and the four queries.
proc sabExtras {m} {
    list [KEXmodel_numnormals_get $m] [KEXmodel_numtexcoords_get $m] \
        [KEXmodel_nummaterials_get $m] [KEXmodel_numgroups_get $m] \
        [kexHaveVertexNormals $m] [kexHaveTexCoords $m] [kexHaveMaterials $m] \
        [kexHaveFacetNormals $m]
}

# A model read from OBJ text.
proc sabObjModel {text {name sabpof.obj}} {
    return [kexReadOBJ [makeFile $text $name]]
}

proc sabBytes {file} {
    set f [open $file rb]
    set data [read $f]
    close $f
    return $data
}

proc sabHex {file} {
    binary scan [sabBytes $file] H* hex
    return $hex
}

# Writes data as a binary file in the temporary directory.
proc sabBinaryFile {data name} {
    set file [makeFile {} $name]
    set f [open $file wb]
    puts -nonewline $f $data
    close $f
    return $file
}

# Runs script in a child tclsh with ruvexutil loaded and returns
# {result stdout stderr}; the script's result travels through a file so
# that stdout holds only what the library printed.
proc sabChild {script} {
    set result [makeFile {} child.result]
    set file [makeFile "package require Tk
wm withdraw .
package require ruvexutil
set r \[eval [list $script]\]
set f \[open [list $result] w\]
puts -nonewline \$f \$r
close \$f
exit 0" child.tcl]
    set err [makeFile {} child.err]
    set out [exec [info nameofexecutable] $file 2> $err]
    return [list [string trimright [sabBytes $result] \n] $out [string trimright [sabBytes $err] \n]]
}
